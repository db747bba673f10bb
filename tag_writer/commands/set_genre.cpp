#include "commands/commands.h"
#include "core/text.h"
#include "generic/generic_tag.h"
#include "paths.h"
#include "roads/generic_road.h"
#include "roads/mp4_road.h"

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
        GenericTag& tag = editable_tag(file);
        tag.remove(NamedKey::genre);
        tag.remove(std::string("GENRE"));
        if (genre) tag.add_text(NamedKey::genre, *genre);
        TW_CHECK(save_track(file, path));
    }

    WriteResult result;
    result.path = path;
    result.genre = genre;
    return result;
}

}  // namespace tw
