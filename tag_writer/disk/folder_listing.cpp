#include "disk/folder_listing.h"

#include <dirent.h>

#include <cerrno>
#include <memory>

#include "disk/shared_runs.h"

namespace tw {

namespace {

Result<std::vector<std::string>> read_names_holding(const std::string& dir, std::string_view part) {
    struct CloseFolder {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, CloseFolder> folder(::opendir(dir.c_str()));
    if (!folder) return fail(Error::from_errno(errno));
    std::vector<std::string> names;
    errno = 0;
    while (const struct dirent* entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && name.find(part) != std::string_view::npos) names.emplace_back(name);
        errno = 0;
    }
    if (errno != 0) return fail(Error::from_errno(errno));
    return names;
}

}  // namespace

Result<std::vector<std::string>> folder_names_holding(const std::string& dir, std::string_view part) {
    static SharedRuns<Result<std::vector<std::string>>> listings;
    return listings.run(dir + '\0' + std::string(part), [&] { return read_names_holding(dir, part); });
}

}  // namespace tw
