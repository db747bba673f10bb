// Several edits saved at once: an image planned on top of another is
// flattened onto the track, and reads exactly as the edits made one after
// another would leave the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "core/messages.h"
#include "disk/stacked_image.h"
#include "support/source_bytes.h"

namespace tw {
namespace {

using namespace tw::testing;

using Kind = FileImage::Piece::Kind;

// A new image over `lower` (its copy constructor would copy it instead).
FileImage over(const FileImage& lower) { return FileImage(static_cast<const ByteSource&>(lower)); }

// A derived range as simple as can be checked by hand: bytes of the image
// it was planned on, from `start`, each XORed with `key`.
class XorRange final : public DerivedRange {
public:
    XorRange(std::uint64_t start, std::uint64_t length, std::uint8_t key) : start_(start), length_(length), key_(key) {}
    std::uint64_t length() const override { return length_; }
    Result<Bytes> read(const ByteSource& original, std::uint64_t offset, std::size_t n) const override {
        Bytes bytes = TW_TRY(original.read_exact(start_ + offset, n, kInvalidSize));
        for (auto& b : bytes) b ^= key_;
        return bytes;
    }

private:
    std::uint64_t start_, length_;
    std::uint8_t key_;
};

// One layer of random splices on `image`, applied the same way to `model`,
// a plain copy of the bytes: made bytes, removals, and a derived range that
// reads the layer below (`below`, the model of the image's original).
void random_layer(FileImage& image, Bytes& model, const Bytes& below, std::mt19937& rng) {
    const int splices = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < splices; ++i) {
        const std::uint64_t at = rng() % (model.size() + 1);
        const std::uint64_t remove = std::min<std::uint64_t>(rng() % 40, model.size() - at);
        const auto first = model.begin() + static_cast<std::ptrdiff_t>(at);
        if (rng() % 3 == 0 && below.size() > 8) {
            const std::uint64_t start = rng() % (below.size() - 8);
            const std::uint64_t length = 1 + rng() % std::min<std::uint64_t>(50, below.size() - start);
            const auto key = static_cast<std::uint8_t>(rng());
            ASSERT_TRUE(image.splice_derived(at, remove, std::make_shared<const XorRange>(start, length, key)));
            Bytes derived(below.begin() + static_cast<std::ptrdiff_t>(start),
                          below.begin() + static_cast<std::ptrdiff_t>(start + length));
            for (auto& b : derived) b ^= key;
            model.erase(first, first + static_cast<std::ptrdiff_t>(remove));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), derived.begin(), derived.end());
        } else {
            Bytes insert(rng() % 30);
            for (auto& b : insert) b = static_cast<std::uint8_t>(rng());
            ASSERT_TRUE(image.splice(at, remove, insert));
            model.erase(first, first + static_cast<std::ptrdiff_t>(remove));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), insert.begin(), insert.end());
        }
    }
}

TEST(StackedImage, FlattenedLayersReadAsTheSplicesMadeOneAfterAnother) {
    std::mt19937 rng(24);
    for (int round = 0; round < 300; ++round) {
        Bytes base_bytes(200 + rng() % 300);
        for (auto& b : base_bytes) b = static_cast<std::uint8_t>(rng());
        const MemorySource base(base_bytes);
        Bytes model = base_bytes;
        auto image = std::make_shared<FileImage>(base);
        random_layer(*image, model, base_bytes, rng);
        const int layers = 1 + round % 4;
        for (int layer = 0; layer < layers; ++layer) {
            const Bytes below = model;
            std::shared_ptr<const FileImage> lower = image;
            FileImage upper = over(*lower);
            random_layer(upper, model, below, rng);
            auto flat = flatten_onto_lower(upper, lower);
            ASSERT_TRUE(flat) << flat.error().render();
            // The image below may go: the flattened one keeps what it reads through.
            lower.reset();
            image = std::make_shared<FileImage>(std::move(*flat));
            ASSERT_EQ(&image->original(), &base);
        }
        ASSERT_EQ(image->size(), model.size()) << "round " << round;
        ASSERT_EQ(read_all(*image), model) << "round " << round;
        for (const auto& piece : image->pieces()) {
            ASSERT_GT(piece.length, 0u);
            if (piece.kind == Kind::kept) {
                const Bytes kept = *base.read_exact(piece.offset, piece.length, kInvalidSize);
                ASSERT_NE(std::search(model.begin(), model.end(), kept.begin(), kept.end()), model.end());
            }
        }
    }
}

TEST(StackedImage, AudioKeptInBothLayersStaysKeptWhereItWas) {
    Bytes base_bytes(10000);
    for (std::size_t i = 0; i < base_bytes.size(); ++i) base_bytes[i] = static_cast<std::uint8_t>(i * 7);
    const MemorySource base(base_bytes);
    auto lower = std::make_shared<FileImage>(base);
    ASSERT_TRUE(lower->splice(0, 100, Bytes(100, 0xAA)));  // a tag at the front, rewritten in its room
    FileImage upper = over(*lower);
    ASSERT_TRUE(upper.splice(9900, 100, Bytes(100, 0xBB)));  // and one at the end
    auto flat = flatten_onto_lower(upper, lower);
    ASSERT_TRUE(flat);
    ASSERT_EQ(flat->pieces().size(), 3u);
    EXPECT_EQ(flat->pieces()[0].kind, Kind::made);
    EXPECT_EQ(flat->pieces()[1].kind, Kind::kept);
    EXPECT_EQ(flat->pieces()[1].offset, 100u);
    EXPECT_EQ(flat->pieces()[1].length, 9800u);
    EXPECT_EQ(flat->pieces()[2].kind, Kind::made);

    // An edit that the next one takes back leaves an image that is the track: nothing to save.
    auto inserted = std::make_shared<FileImage>(base);
    ASSERT_TRUE(inserted->splice(5000, 0, Bytes(10, 0xCC)));
    FileImage taken_back = over(*inserted);
    ASSERT_TRUE(taken_back.splice(5000, 10, {}));
    auto flat_back = flatten_onto_lower(taken_back, inserted);
    ASSERT_TRUE(flat_back);
    EXPECT_TRUE(flat_back->unchanged());
}

}  // namespace
}  // namespace tw
