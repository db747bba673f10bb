#include "commands/commands.h"
#include "commands/field_rules.h"
#include "commands/generic_edit.h"
#include "commands/id3v2_rating.h"
#include "core/messages.h"
#include "edit/edit_track.h"
#include "generic/generic_tag.h"
#include "tags/id3v2/writer.h"

#ifndef CORVID_POPM_OWNER
#error "CORVID_POPM_OWNER must name the owner identifier of written POPM frames"
#endif

namespace tw {

namespace {

const char* const kFreeformRating = "----:com.apple.iTunes:RATING";

// The MPEG road's rule is code (commands/id3v2_rating.h): other players'
// play counts stay. Besides its own field, the comment road clears the
// iTunes-named field that the generic road writes into Vorbis comments (a
// Speex file's), so that no old value stays behind for a reader to show.
const CommandRules kRatingRules{
    .command = "set-rating",
    .mp4_items = FieldRule{{"rate", kFreeformRating}, {"rate", kFreeformRating}},
    .vorbis_comments = FieldRule{{"RATING", kFreeformRating}, {"RATING"}},
    .generic_cleared = {NamedKey::rating, std::string("RATING"), std::string(kFreeformRating)},
};

// An ID3v2 tag on the generic road gets what the MPEG road writes: the rating
// key's frame is POPM, which has no text form, so its item carries the frame
// body (our owner, the raw value, play counter 0), followed by TXXX "RATING".
// Other tags get the rating key's field where they have one and the freeform
// item where they keep free-text keys.
bool store_generic_rating(GenericTag& tag, std::uint8_t raw) {
    const std::string text = std::to_string(raw);
    if (tag.format() == TagFormat::id3v2) {
        auto body = id3v2::render_frame_body(id3v2::make_popularimeter_frame(CORVID_POPM_OWNER, raw, 0));
        if (!body) return false;
        tag.remove(NamedKey::rating);
        tag.items().push_back(GenericItem{NamedKey::rating, BinaryValue{std::move(*body)}});
        return tag.add_text(std::string("RATING"), text);
    }
    const bool in_field = store_text(tag, NamedKey::rating, text);
    const bool in_freeform = store_text(tag, std::string(kFreeformRating), text);
    return in_field || in_freeform;
}

}  // namespace

const CommandRules& set_rating_rules() { return kRatingRules; }

EditRequest rating_edit(std::uint8_t stars) {
    const bool write = stars != 0;
    const auto raw = static_cast<std::uint8_t>(stars * 51);
    const std::optional<std::string> text = write ? std::optional(std::to_string(raw)) : std::nullopt;
    EditRequest request;
    request.mpeg_id3v2 = [write, raw](id3v2::Tag& tag) { rewrite_id3v2_rating(tag, write, raw); };
    request.mpeg_ape = [write, raw](GenericTag& ape) {
        const StoreValue store = [&](GenericTag& tag) { return store_generic_rating(tag, raw); };
        keep_in_step(ape, kRatingRules.generic_cleared, write ? &store : nullptr);
    };
    request.mp4_items = [text](mp4::ItemList& list) { apply_to_items(*kRatingRules.mp4_items, list, text); };
    request.vorbis_comments = [text](VorbisComments& block) {
        apply_to_comments(*kRatingRules.vorbis_comments, block, text);
    };
    request.generic = [write, raw](TaggedFile& file, const RoadRow&) {
        // Other players' play counts stay, as on the MPEG road, with the new rating byte.
        auto play_counts = take_generic_play_counts(file, write ? raw : 0);
        const StoreValue store = [&](GenericTag& tag) { return store_generic_rating(tag, raw); };
        edit_generic_file(file, kRatingRules.generic_cleared, write ? &store : nullptr);
        remove_generic_rating_texts(file);
        put_back_generic_play_counts(file, std::move(play_counts));
    };
    return request;
}

Result<CheckedEdit> check_rating(const std::optional<std::string>& value) {
    if (!value) return fail(ErrorKind::usage, kRatingRequired);
    auto parsed = parse_unsigned_decimal(*value, 8);
    if (!parsed) return fail(Error::with_context(kRatingNotANumber, parsed.error()));
    if (*parsed > 5) return fail(ErrorKind::usage, kRatingOutOfRange);
    const auto stars = static_cast<std::uint8_t>(*parsed);
    return CheckedEdit{rating_edit(stars), [stars](WriteResult& result) {
                           result.rating = stars != 0 ? std::optional(stars) : std::nullopt;
                           result.rating_raw =
                               stars != 0 ? std::optional(static_cast<std::uint8_t>(stars * 51)) : std::nullopt;
                       }};
}

Result<WriteResult> set_rating(const std::string& path, const Arguments& args) {
    const auto value = TW_TRY(args.value());
    return save_checked_edit(path, TW_TRY(check_rating(value)));
}

}  // namespace tw
