#include "disk/planted_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <vector>

namespace tw {

namespace {

// The most links followed on one path, as the kernel allows.
constexpr int kMostLinks = 40;

std::deque<std::string> components_of(const std::string& path) {
    std::deque<std::string> out;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at) out.emplace_back(path.substr(at, end - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return out;
}

std::optional<std::string> read_link(const std::string& link) {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string parent_of(const std::string& folder) {
    const std::size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

}  // namespace

std::optional<std::string> planted_link_on_the_way(const std::string& path) {
    std::string folder;
    if (path.empty() || path.front() != '/') {
        std::vector<char> cwd(4096);
        if (::getcwd(cwd.data(), cwd.size()) == nullptr) return std::nullopt;
        folder = cwd.data();
    } else {
        folder = "/";
    }
    std::deque<std::string> rest = components_of(path);
    int links = 0;
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            folder = parent_of(folder);
            continue;
        }
        const std::string here = (folder == "/" ? "" : folder) + "/" + part;
        struct stat st {};
        if (::lstat(here.c_str(), &st) != 0) return std::nullopt;
        if (!S_ISLNK(st.st_mode)) {
            folder = here;
            continue;
        }
        if (++links > kMostLinks) return std::nullopt;
        struct stat holder {};
        struct stat target {};
        if (::stat(folder.c_str(), &holder) != 0) return std::nullopt;
        const bool others_may_write = (holder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        const bool target_known = ::stat(here.c_str(), &target) == 0;
        if (others_may_write && st.st_uid != 0 && (!target_known || st.st_uid != target.st_uid)) {
            return here;
        }
        const auto to = read_link(here);
        if (!to) return std::nullopt;
        std::deque<std::string> more = components_of(*to);
        rest.insert(rest.begin(), more.begin(), more.end());
        if (to->front() == '/') folder = "/";
    }
    return std::nullopt;
}

}  // namespace tw
