#include "commands/commands.h"
#include "commands/generic_edit.h"
#include "generic/generic_tag.h"
#include "paths.h"
#include "roads/generic_road.h"
#include "roads/mp4_road.h"
#include "tags/mp4/item_writers.h"
#include "core/messages.h"

namespace tw {

namespace {

const char* const kFreeformBpm = "----:com.apple.iTunes:BPM";

// The key the BPM is stored under. ID3v2 keeps it in TBPM and an APE tag in
// an item "BPM", whatever the extension; elsewhere ".mp3" asks for the integer
// key and every other extension for the text key.
GenericKey bpm_key(const GenericTag& tag, const std::string& path) {
    if (tag.format() == TagFormat::id3v2) return NamedKey::integer_bpm;
    if (tag.format() == TagFormat::ape) return std::string("BPM");
    return extension_is(path, "mp3") ? NamedKey::integer_bpm : NamedKey::bpm;
}

}  // namespace

Result<WriteResult> set_bpm(const std::string& path, const Arguments& args) {
    std::optional<std::uint32_t> bpm;
    if (auto value = TW_TRY(args.value())) {
        auto parsed = parse_unsigned_decimal(*value, 32);
        if (!parsed) return fail(Error::with_context(kBpmNotANumber, parsed.error()));
        if (*parsed == 0) return fail(ErrorKind::usage, kBpmIsZero);
        bpm = static_cast<std::uint32_t>(*parsed);
    }

    if (is_mp4_family_path(path)) {
        TW_CHECK(mp4_road_bpm(path, bpm));
    } else {
        TaggedFile file = TW_TRY(read_track(path));
        const StoreValue store = [&](GenericTag& tag) {
            // An MP4 item list also takes the integer "tmpo", which is what most
            // players show, ahead of the freeform text as the MP4 road writes them.
            if (tag.format() == TagFormat::mp4_ilst && *bpm <= mp4::kMaxTempo)
                store_text(tag, NamedKey::integer_bpm, std::to_string(*bpm));
            return store_text(tag, bpm_key(tag, path), std::to_string(*bpm));
        };
        edit_generic_file(file, {NamedKey::bpm, NamedKey::integer_bpm, std::string("BPM"), std::string(kFreeformBpm)},
                          bpm ? &store : nullptr);
        TW_CHECK(save_track(file, path));
    }

    WriteResult result;
    result.path = path;
    result.bpm = bpm;
    return result;
}

}  // namespace tw
