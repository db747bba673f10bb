#include "disk/rewrite_temp.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <random>
#include <string_view>
#include <utility>

#include "disk/rewrite_plan.h"

namespace tw {

namespace {

constexpr int kNameAttempts = 32;
constexpr std::size_t kSuffixLength = 6;
// Keeps ".<name>.corvid-XXXXXX" within the 255 bytes a file name may have.
constexpr std::size_t kLongestKeptName = 200;

// ".<name>.corvid-XXXXXX" beside `target`, with a fresh random suffix.
std::string temp_name_beside(const std::string& target) {
    std::string name = last_component(target);
    if (name.size() > kLongestKeptName) {
        std::size_t cut = kLongestKeptName;
        // Never split a UTF-8 sequence: some file systems refuse invalid names.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    std::string folder = folder_of(target);
    return (folder == "/" ? "" : folder) + "/." + name + std::string(kTempNameMark) + random_name_suffix();
}

}  // namespace

std::string random_name_suffix() {
    // One generator per thread: a batch saves several tracks at once.
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(kSuffixLength, 'x');
    for (char& c : suffix) c = kLetters[random() % (sizeof(kLetters) - 1)];
    return suffix;
}

bool has_random_suffix(std::string_view name, std::string_view prefix) {
    return name.size() == prefix.size() + kSuffixLength && name.starts_with(prefix) &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool is_temp_name_of(const std::string& name, const std::string& target) {
    const std::string base = last_component(target);
    // A long name is cut for the temporary file, and two tracks could share the cut.
    if (base.size() > kLongestKeptName) return false;
    return has_random_suffix(name, "." + base + std::string(kTempNameMark));
}

void remove_stray_temp_files(RewriteIo& io, const std::string& target, const std::vector<std::string>& names) {
    const std::string folder = folder_of(target);
    for (const auto& name : names) {
        if (!is_temp_name_of(name, target)) continue;
        const std::string path = (folder == "/" ? "" : folder) + "/" + name;
        if (io.is_own_regular_file(path)) (void)io.remove(path);
    }
}

TempFile::TempFile(TempFile&& other) noexcept
    : io_(other.io_), fd_(std::exchange(other.fd_, -1)), name_(std::exchange(other.name_, {})) {}

TempFile::~TempFile() {
    if (fd_ >= 0) io_->close(fd_);
    if (!name_.empty()) (void)io_->remove(name_);
}

Result<TempFile> TempFile::create(RewriteIo& io, const std::string& target) {
    if (auto unnamed = TW_TRY(io.create_unnamed(folder_of(target)))) return TempFile(io, *unnamed, {});
    return create_named(io, target);
}

Result<TempFile> TempFile::create_named(RewriteIo& io, const std::string& target) {
    for (int attempt = 0;; ++attempt) {
        std::string name = temp_name_beside(target);
        auto fd = io.create_new(name);
        if (fd) return TempFile(io, *fd, name);
        if (!is_os_error(fd.error(), EEXIST) || attempt == kNameAttempts) return fail(fd.error());
    }
}

Result<std::optional<TempFile>> TempFile::clone_by_path(RewriteIo& io, const std::string& target) {
    for (int attempt = 0;; ++attempt) {
        std::string name = temp_name_beside(target);
        auto cloned = io.clone_to_new(target, name);
        if (!cloned) {
            if (is_os_error(cloned.error(), EEXIST) && attempt < kNameAttempts) continue;
            return fail(cloned.error());
        }
        if (!*cloned) return std::optional<TempFile>();
        auto fd = io.open_own(name);
        if (!fd) {
            (void)io.remove(name);
            return fail(fd.error());
        }
        return std::optional<TempFile>(TempFile(io, *fd, name));
    }
}

Result<TempFile> TempFile::scratch(RewriteIo& io, const std::vector<std::string>& folders) {
    Error last = Error::from_errno(ENOENT);
    for (const auto& folder : folders) {
        auto unnamed = io.create_unnamed(folder);
        if (unnamed && *unnamed) return TempFile(io, **unnamed, {});
        if (!unnamed) {
            last = unnamed.error();
            continue;
        }
        // Named for an instant only: removed at once, the open file stays usable.
        auto made = create_named(io, folder + "/scratch");
        if (!made) {
            last = made.error();
            continue;
        }
        TempFile file = std::move(*made);
        if (!file.name_.empty()) {
            TW_CHECK(io.remove(file.name_));
            file.name_.clear();
        }
        return file;
    }
    return fail(last);
}

Result<void> TempFile::publish(const std::string& target) {
    if (name_.empty()) {
        for (int attempt = 0;; ++attempt) {
            std::string name = temp_name_beside(target);
            auto linked = io_->link_unnamed(fd_, name);
            if (linked) {
                name_ = name;
                break;
            }
            if (!is_os_error(linked.error(), EEXIST) || attempt == kNameAttempts) return fail(linked.error());
        }
    }
    TW_CHECK(io_->rename(name_, target));
    name_.clear();
    return {};
}

}  // namespace tw
