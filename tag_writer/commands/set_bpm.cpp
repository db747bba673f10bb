#include "commands/commands.h"
#include "commands/field_rules.h"
#include "commands/generic_edit.h"
#include "core/messages.h"
#include "edit/edit_track.h"
#include "generic/generic_tag.h"
#include "tags/mp4/tempo.h"

namespace tw {

namespace {

const char* const kFreeformBpm = "----:com.apple.iTunes:BPM";

// The MP4 road writes "tmpo" (left out when the BPM does not fit) and the
// freeform text, whatever the BPM. On the generic road every BPM key goes.
const CommandRules kBpmRules{
    .command = "set-bpm",
    .mp4_items = FieldRule{{"tmpo", kFreeformBpm}, {"tmpo", kFreeformBpm}},
    .generic_cleared = {NamedKey::bpm, NamedKey::integer_bpm, std::string("BPM"), std::string(kFreeformBpm)},
};

// The key the BPM is stored under on the generic road. ID3v2 keeps it in TBPM
// and an APE tag in an item "BPM", whatever the extension; elsewhere ".mp3"
// asks for the integer key and every other extension for the text key.
GenericKey bpm_key(const GenericTag& tag, const RoadRow& row) {
    if (tag.format() == TagFormat::id3v2) return NamedKey::integer_bpm;
    if (tag.format() == TagFormat::ape) return std::string("BPM");
    return row.extension == "mp3" ? NamedKey::integer_bpm : NamedKey::bpm;
}

}  // namespace

const CommandRules& set_bpm_rules() { return kBpmRules; }

EditRequest bpm_edit(std::optional<std::uint32_t> bpm) {
    const std::optional<std::string> text = bpm ? std::optional(std::to_string(*bpm)) : std::nullopt;
    EditRequest request;
    request.mp4_items = [text](mp4::ItemList& list) { apply_to_items(*kBpmRules.mp4_items, list, text); };
    request.generic = [bpm](TaggedFile& file, const RoadRow& row) {
        const StoreValue store = [&](GenericTag& tag) {
            // An MP4 item list also takes the integer "tmpo", which is what most
            // players show, ahead of the freeform text as the MP4 road writes them.
            if (tag.format() == TagFormat::mp4_ilst && mp4::tempo_value(*bpm))
                store_text(tag, NamedKey::integer_bpm, std::to_string(*bpm));
            return store_text(tag, bpm_key(tag, row), std::to_string(*bpm));
        };
        edit_generic_file(file, kBpmRules.generic_cleared, bpm ? &store : nullptr);
    };
    return request;
}

Result<CheckedEdit> check_bpm(const std::optional<std::string>& value) {
    std::optional<std::uint32_t> bpm;
    if (value) {
        auto parsed = parse_unsigned_decimal(*value, 32);
        if (!parsed) return fail(Error::with_context(kBpmNotANumber, parsed.error()));
        if (*parsed == 0) return fail(ErrorKind::usage, kBpmIsZero);
        bpm = static_cast<std::uint32_t>(*parsed);
    }
    return CheckedEdit{bpm_edit(bpm), [bpm](WriteResult& result) { result.bpm = bpm; }};
}

Result<WriteResult> set_bpm(const std::string& path, const Arguments& args) {
    const auto value = TW_TRY(args.value());
    return save_checked_edit(path, TW_TRY(check_bpm(value)));
}

}  // namespace tw
