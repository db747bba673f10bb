#include "commands/commands.h"
#include "commands/generic_edit.h"
#include "core/text.h"
#include "generic/generic_tag.h"
#include "paths.h"
#include "roads/generic_road.h"
#include "roads/mp4_road.h"
#include "tags/id3v1_genres.h"

namespace tw {

Result<WriteResult> set_genre(const std::string& path, const Arguments& args) {
    std::optional<std::string> genre;
    if (auto value = TW_TRY(args.value())) {
        std::string_view trimmed = trim_unicode_space(*value);
        if (!trimmed.empty()) genre = std::string(trimmed);
    }

    if (is_mp4_family_path(path)) {
        TW_CHECK(mp4_road_genre(path, genre));
    } else {
        TaggedFile file = TW_TRY(read_track(path));
        const StoreValue store = [&](GenericTag& tag) {
            // An ID3v1 record holds a genre only as a number; a name the list lacks would
            // become 255, no genre at all, so the record is left cleared and the name goes on.
            if (tag.format() == TagFormat::id3v1 && id3v1_genre_byte(*genre) == 255) return false;
            return store_text(tag, NamedKey::genre, *genre);
        };
        edit_generic_file(file, {NamedKey::genre, std::string("GENRE")}, genre ? &store : nullptr);
        TW_CHECK(save_track(file, path));
    }

    WriteResult result;
    result.path = path;
    result.genre = genre;
    return result;
}

}  // namespace tw
