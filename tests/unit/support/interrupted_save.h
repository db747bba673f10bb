// A save in place cut short the moment its mark is on the track: the track
// still holds its old bytes, and its mark and journal wait for the next run.
// What a kill at that moment leaves, made without a kill.
#pragma once

#include <functional>
#include <string>

#include "disk/file_source.h"
#include "disk/journal_places.h"
#include "disk/rewrite_route.h"
#include "disk/save_mark.h"
#include "support/rewrite_test_io.h"
#include "support/source_bytes.h"

namespace tw::testing {

// Every call fails, doing nothing, once the mark is set and flushed.
class DeadAfterMark final : public ForwardingRewriteIo {
public:
    DeadAfterMark() : ForwardingRewriteIo(system_rewrite_io()) {}
    Result<void> xattr_set(int fd, const std::string& name, const Bytes& value) override {
        TW_CHECK(alive());
        marked_ = true;
        return inner_.xattr_set(fd, name, value);
    }
    Result<void> sync(int fd) override {
        TW_CHECK(alive());
        if (marked_) dead_ = true;
        return inner_.sync(fd);
    }
#define TW_DEAD_FORWARD(ret, name, params, args) \
    ret name params override {                   \
        TW_CHECK(alive());                       \
        return inner_.name args;                 \
    }
    TW_DEAD_FORWARD(Result<void>, write, (int fd, const std::uint8_t* d, std::size_t n, std::uint64_t at),
                    (fd, d, n, at))
    TW_DEAD_FORWARD(Result<void>, truncate, (int fd, std::uint64_t n), (fd, n))
    TW_DEAD_FORWARD(Result<void>, sync_data, (int fd), (fd))
    TW_DEAD_FORWARD(Result<void>, xattr_remove, (int fd, const std::string& name), (fd, name))
    TW_DEAD_FORWARD(Result<void>, remove, (const std::string& path), (path))
    TW_DEAD_FORWARD(Result<bool>, allocate, (int fd, std::uint64_t at, std::uint64_t n), (fd, at, n))
    Result<std::optional<std::uint64_t>> copy(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset,
                                              std::uint64_t n) override {
        TW_CHECK(alive());
        return inner_.copy(from, from_offset, to, to_offset, n);
    }
#undef TW_DEAD_FORWARD

private:
    Result<void> alive() const {
        if (dead_) return fail(Error::from_errno(EIO));
        return {};
    }
    bool marked_ = false;
    bool dead_ = false;
};

struct InterruptedSave {
    Bytes old_bytes;
    Bytes new_bytes;
    std::string journal;  // the path the mark names
    std::uint64_t sealed_length = 0;
};

// Cuts `edit` of the track at `path` short after its mark; `in_place` moves
// the audio within the track rather than patching a tag.
inline InterruptedSave interrupt_save(const std::string& path, const std::function<Result<void>(FileImage&)>& edit,
                                      bool in_place = false) {
    InterruptedSave out;
    out.old_bytes = read_file(path);
    auto track = FileSource::open(path, FileSource::Mode::read_write).value();
    FileImage image(track);
    EXPECT_TRUE(edit(image).has_value());
    out.new_bytes = read_all(image);
    DeadAfterMark io;
    auto saved = commit_image_with(image, track, io, RewriteOptions{4096, in_place, 3000});
    EXPECT_FALSE(saved.has_value());
    auto mark = system_rewrite_io().xattr_get(track.fd(), kSaveMarkAttribute).value();
    EXPECT_TRUE(mark.has_value());
    if (mark) {
        const SaveMark decoded = decode_save_mark(*mark).value();
        out.journal = decoded.journal;
        out.sealed_length = decoded.sealed_length;
    }
    return out;
}

}  // namespace tw::testing
