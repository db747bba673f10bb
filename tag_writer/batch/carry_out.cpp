#include "batch/batch_request.h"
#include "edit/edit_track.h"

namespace tw {

Result<WriteResult> carry_out(const BatchRequest& request) {
    const std::string& path = *request.path;
    if (request.get) return get_values(path);
    if (request.edits.size() == 1) return save_checked_edit(path, request.edits.front());
    std::vector<EditRequest> edits;
    edits.reserve(request.edits.size());
    for (const CheckedEdit& edit : request.edits) edits.push_back(edit.request);
    TW_CHECK(edit_track(path, edits));
    WriteResult result;
    result.path = path;
    for (const CheckedEdit& edit : request.edits) edit.report(result);
    return result;
}

}  // namespace tw
