#include "commands/commands.h"
#include "commands/generic_edit.h"
#include "commands/id3v2_rating.h"
#include "generic/generic_tag.h"
#include "paths.h"
#include "roads/generic_road.h"
#include "roads/mpeg_road.h"
#include "roads/mp4_road.h"
#include "roads/comment_roads.h"
#include "tags/id3v2/writer.h"
#include "core/messages.h"

#ifndef CORVID_POPM_OWNER
#error "CORVID_POPM_OWNER must name the owner identifier of written POPM frames"
#endif

namespace tw {

namespace {

const char* const kFreeformRating = "----:com.apple.iTunes:RATING";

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

Result<void> write_rating(const std::string& path, bool write, std::uint8_t raw) {
    if (extension_is(path, "mp3"))
        return edit_mpeg_id3v2(path, [&](id3v2::Tag& tag) { rewrite_id3v2_rating(tag, write, raw); });
    if (extension_is(path, "flac")) return comment_road_rating(path, CommentRoad::flac, write, raw);
    if (extension_is(path, "ogg")) return comment_road_rating(path, CommentRoad::ogg_vorbis, write, raw);
    if (extension_is(path, "opus")) return comment_road_rating(path, CommentRoad::opus, write, raw);
    if (is_mp4_family_path(path)) return mp4_road_rating(path, write, raw);

    TaggedFile file = TW_TRY(read_track(path));
    // Other players' play counts stay, as on the MPEG road, with the new rating byte.
    auto play_counts = take_generic_play_counts(file, write ? raw : 0);
    const StoreValue store = [&](GenericTag& tag) { return store_generic_rating(tag, raw); };
    edit_generic_file(file, {NamedKey::rating, std::string("RATING"), std::string(kFreeformRating)},
                      write ? &store : nullptr);
    remove_generic_rating_texts(file);
    put_back_generic_play_counts(file, std::move(play_counts));
    return save_track(file, path);
}

}  // namespace

Result<WriteResult> set_rating(const std::string& path, const Arguments& args) {
    auto value = TW_TRY(args.value());
    if (!value) return fail(ErrorKind::usage, kRatingRequired);
    auto parsed = parse_unsigned_decimal(*value, 8);
    if (!parsed) return fail(Error::with_context(kRatingNotANumber, parsed.error()));
    if (*parsed > 5) return fail(ErrorKind::usage, kRatingOutOfRange);
    const auto stars = static_cast<std::uint8_t>(*parsed);
    const auto raw = static_cast<std::uint8_t>(stars * 51);

    TW_CHECK(write_rating(path, stars != 0, raw));

    WriteResult result;
    result.path = path;
    if (stars != 0) {
        result.rating = stars;
        result.rating_raw = raw;
    }
    return result;
}

}  // namespace tw
