// The in-place rewrite: every plan a writer can make, with moves in both
// directions, overlapping their own source, and derived bytes that read the
// old file, comes out byte for byte; a sparse file of several gigabytes is
// moved with buffers no larger than the chunk and stays sparse.
#include <gtest/gtest.h>

#include <random>

#include "disk/rewrite_route.h"
#include "support/rewrite_test_io.h"

namespace tw {
namespace {

using namespace tw::testing;

// A random sequence of edits: tags inserted, removed and replaced anywhere,
// and now and then a derived range. Each edit is made on the image and, as
// plain vector operations, on `model`, which starts as the old file's bytes:
// the model is what the file must hold afterwards.
Result<void> random_edits(FileImage& image, Bytes& model, std::mt19937& random) {
    const Bytes old = model;
    const std::uint64_t old_size = old.size();
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const std::uint64_t size = model.size();
        const std::uint64_t at = size == 0 ? 0 : random() % (size + 1);
        const std::uint64_t remove = at == size ? 0 : random() % std::min<std::uint64_t>(size - at + 1, 3000);
        Bytes inserted;
        if (random() % 5 == 0 && old_size > 10) {
            const std::uint64_t from = random() % (old_size / 2);
            const std::uint64_t length = 1 + random() % (old_size - from - 1);
            TW_CHECK(image.splice_derived(at, remove, std::make_shared<XoredRange>(from, length, 0x5A)));
            for (std::uint64_t i = 0; i < length; ++i)
                inserted.push_back(static_cast<std::uint8_t>(old[from + i] ^ 0x5A));
        } else {
            inserted = pattern_bytes(random() % 5000, static_cast<std::uint32_t>(random()));
            TW_CHECK(image.splice(at, remove, inserted));
        }
        const auto begin = model.begin() + static_cast<std::ptrdiff_t>(at);
        model.erase(begin, begin + static_cast<std::ptrdiff_t>(remove));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
    }
    return {};
}

TEST(RewriteInPlace, EveryPlanComesOutByteForByteWithAnyChunkSize) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 160; ++round) {
        const std::size_t chunk = std::vector<std::size_t>{7, 100, 4096, 1 << 20}[static_cast<std::size_t>(round) % 4];
        const std::size_t old_size = random() % 40000;
        SCOPED_TRACE("round " + std::to_string(round) + ", chunk " + std::to_string(chunk));
        ScratchFolder folder;
        const std::string path = folder.file("a.mp3");
        Bytes expected = pattern_bytes(old_size, static_cast<std::uint32_t>(round));
        write_file(path, expected);
        const auto inode = inode_of(path);
        auto track = FileSource::open(path, FileSource::Mode::read_write).value();
        FileImage image(track);
        ASSERT_TRUE(random_edits(image, expected, random));
        TestIo io;
        auto route = commit_image_with(image, track, io, RewriteOptions{chunk, true});
        ASSERT_TRUE(route.has_value()) << route.error().render();
        ASSERT_EQ(read_file(path), expected);
        EXPECT_EQ(inode_of(path), inode);
        EXPECT_EQ(folder.names(), std::set<std::string>{"a.mp3"});
        EXPECT_LE(io.largest_read, chunk);
    }
}

// Regions of a sparse track holding data; the rest is holes.
struct Region {
    std::uint64_t at;
    std::size_t length;
};

std::uint64_t allocated_bytes(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

Bytes read_range(const std::string& path, std::uint64_t at, std::size_t n) {
    auto source = FileSource::open(path, FileSource::Mode::read_only).value();
    return source.read_at(at, n).value();
}

// A 4 GiB track with data at the start, in the middle and at the end; the
// tag at its front grows by 3000 bytes, in place and by a new file, with
// 64 KiB chunks.
TEST(RewriteInPlace, ASparseMultiGigabyteTrackMovesInBoundedChunksAndStaysSparse) {
    constexpr std::uint64_t kSize = std::uint64_t{4} << 30;
    constexpr std::size_t kChunk = 64 << 10;
    const std::vector<Region> regions = {{0, 70000}, {std::uint64_t{2} << 30, 1 << 20}, {kSize - 65536, 65536}};
    for (bool in_place : {true, false}) {
        SCOPED_TRACE(in_place ? "in place" : "new file");
        ScratchFolder folder;
        const std::string path = folder.file("long.mp3");
        {
            auto fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            if (::ftruncate(fd, static_cast<off_t>(kSize)) != 0) {
                ::close(fd);
                GTEST_SKIP() << "no room for a sparse 4 GiB file here";
            }
            for (std::size_t r = 0; r < regions.size(); ++r) {
                Bytes data = pattern_bytes(regions[r].length, static_cast<std::uint32_t>(r + 1));
                ASSERT_EQ(::pwrite(fd, data.data(), data.size(), static_cast<off_t>(regions[r].at)),
                          static_cast<ssize_t>(data.size()));
            }
            ::close(fd);
        }
        if (allocated_bytes(path) > (16u << 20)) GTEST_SKIP() << "this file system does not keep holes";

        auto track = FileSource::open(path, FileSource::Mode::read_write).value();
        FileImage image(track);
        const Bytes tag = pattern_bytes(4000, 99);
        ASSERT_TRUE(image.splice(0, 1000, tag));
        TestIo io;
        auto route = commit_image_with(image, track, io, RewriteOptions{kChunk, in_place});
        ASSERT_TRUE(route.has_value()) << route.error().render();
        EXPECT_EQ(*route, in_place ? SaveRoute::in_place : SaveRoute::replaced);

        // No buffer larger than the chunk, whatever the size of the file.
        EXPECT_LE(io.largest_read, kChunk);
        EXPECT_LE(io.largest_write, kChunk);
        EXPECT_LT(allocated_bytes(path), 16u << 20);

        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), kSize + 3000);
        EXPECT_EQ(read_range(path, 0, tag.size()), tag);
        for (std::size_t r = 0; r < regions.size(); ++r) {
            Bytes data = pattern_bytes(regions[r].length, static_cast<std::uint32_t>(r + 1));
            std::uint64_t skip = r == 0 ? 1000 : 0;  // the old tag's bytes are gone
            Bytes want(data.begin() + static_cast<std::ptrdiff_t>(skip), data.end());
            EXPECT_EQ(read_range(path, regions[r].at + skip + 3000, want.size()), want) << "region " << r;
        }
        // Holes read as zeros after the move, including where data stood before.
        for (std::uint64_t at : {std::uint64_t{1} << 30, std::uint64_t{2} << 30,
                                 (std::uint64_t{2} << 30) + (1 << 20) + 3000, kSize - 65536}) {
            EXPECT_EQ(read_range(path, at, 16), Bytes(16, 0)) << at;
        }
    }
}

}  // namespace
}  // namespace tw
