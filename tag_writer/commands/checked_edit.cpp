#include "commands/commands.h"
#include "edit/edit_track.h"

namespace tw {

EditCheck edit_check_for(std::string_view command) {
    if (command == "set-bpm") return check_bpm;
    if (command == "set-tags") return check_tags;
    if (command == "set-genre") return check_genre;
    if (command == "set-rating") return check_rating;
    return nullptr;
}

Result<WriteResult> save_checked_edit(const std::string& path, const CheckedEdit& edit) {
    TW_CHECK(edit_track(path, edit.request));
    WriteResult result;
    result.path = path;
    edit.report(result);
    return result;
}

}  // namespace tw
