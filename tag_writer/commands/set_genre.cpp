#include "commands/commands.h"
#include "commands/field_rules.h"
#include "commands/generic_edit.h"
#include "core/text.h"
#include "edit/edit_track.h"
#include "generic/generic_tag.h"
#include "tags/id3v1_genres.h"

namespace tw {

namespace {

const CommandRules kGenreRules{
    .command = "set-genre",
    .mp4_items = FieldRule{{"\xC2\xA9gen"}, {"\xC2\xA9gen"}},
    .generic_cleared = {NamedKey::genre, std::string("GENRE")},
};

}  // namespace

const CommandRules& set_genre_rules() { return kGenreRules; }

EditRequest genre_edit(const std::optional<std::string>& genre) {
    EditRequest request;
    request.mp4_items = [genre](mp4::ItemList& list) { apply_to_items(*kGenreRules.mp4_items, list, genre); };
    request.generic = [genre](TaggedFile& file, const RoadRow&) {
        const StoreValue store = [&](GenericTag& tag) {
            // An ID3v1 record holds a genre only as a number; a name the list lacks would
            // become 255, no genre at all, so the record is left cleared and the name goes on.
            if (tag.format() == TagFormat::id3v1 && id3v1_genre_byte(*genre) == 255) return false;
            return store_text(tag, NamedKey::genre, *genre);
        };
        edit_generic_file(file, kGenreRules.generic_cleared, genre ? &store : nullptr);
        // An ID3v1 record beside the edited tag is all a player that reads only
        // ID3v1 sees. It keeps the new genre when the list names it; a number
        // typed as text is not the same genre in the other tag, so only names
        // count. Otherwise, and on a clear, the record is left without a genre.
        if (!genre || !id3v1_genre_number(*genre)) return;
        for (GenericTag& tag : file.tags)
            if (tag.format() == TagFormat::id3v1) tag.add_text(NamedKey::genre, *genre);
    };
    return request;
}

Result<CheckedEdit> check_genre(const std::optional<std::string>& value) {
    std::optional<std::string> genre;
    if (value) {
        std::string_view trimmed = trim_unicode_space(*value);
        if (!trimmed.empty()) genre = std::string(trimmed);
    }
    return CheckedEdit{genre_edit(genre), [genre](WriteResult& result) { result.genre = genre; }};
}

Result<WriteResult> set_genre(const std::string& path, const Arguments& args) {
    const auto value = TW_TRY(args.value());
    return save_checked_edit(path, TW_TRY(check_genre(value)));
}

}  // namespace tw
