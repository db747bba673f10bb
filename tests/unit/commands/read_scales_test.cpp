// How stored values read back: numbers to the nearest whole, ratings on each
// scale other taggers use, numbered genres.
#include <gtest/gtest.h>

#include "commands/read_scales.h"
#include "commands/value_fields.h"

namespace tw {

// Found by the test framework beside the types they print.
static void PrintTo(const StarRating& r, std::ostream* os) { *os << int(r.stars) << " stars (" << int(r.raw) << ")"; }

namespace {

TEST(ReadScales, NumbersReadToTheNearestWhole) {
    const std::vector<std::pair<std::string_view, std::optional<std::uint32_t>>> cases = {
        {"128", 128},         {"+128", 128},      {"0128", 128}, {" 120 ", 120}, {"120.5", 121},
        {"120.49", 120},      {"97.99", 98},      {"5.", 5},     {".5", 1},      {"4294967295", 4294967295u},
        {"4294967295.5", {}}, {"4294967296", {}}, {"-5", {}},    {"1e3", {}},    {"12a", {}},
        {"1.2.3", {}},        {"", {}},           {".", {}},     {"+", {}},      {"120,5", {}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(nearest_whole_number(text), want) << text;
}

TEST(ReadScales, RatingsOnEachScale) {
    using R = std::optional<StarRating>;
    // Another player's POPM byte, on the five-step scale.
    const std::vector<std::pair<std::uint8_t, R>> other = {
        {0, {}},
        {1, StarRating{1, 1}},
        {31, StarRating{1, 31}},
        {32, StarRating{2, 32}},
        {64, StarRating{2, 64}},
        {95, StarRating{2, 95}},
        {96, StarRating{3, 96}},
        {128, StarRating{3, 128}},
        {159, StarRating{3, 159}},
        {160, StarRating{4, 160}},
        {196, StarRating{4, 196}},
        {223, StarRating{4, 223}},
        {224, StarRating{5, 224}},
        {255, StarRating{5, 255}},
    };
    for (const auto& [byte, want] : other) EXPECT_EQ(rating_of_other_player(byte), want) << int(byte);
    // Our own fields: stars x 51, to the nearest star, one at least.
    const std::vector<std::pair<std::uint32_t, R>> own = {
        {0, {}},
        {51, StarRating{1, 51}},
        {102, StarRating{2, 102}},
        {153, StarRating{3, 153}},
        {204, StarRating{4, 204}},
        {255, StarRating{5, 255}},
        {196, StarRating{4, 196}},
        {10, StarRating{1, 10}},
        {256, {}},
    };
    for (const auto& [raw, want] : own) EXPECT_EQ(rating_of_own_raw(raw), want) << raw;
    // A rating held as text: our raw number, or a star count from 1 to 5.
    const std::vector<std::pair<std::string_view, R>> text = {
        {"204", StarRating{4, 204}},
        {"3", StarRating{3, 3}},
        {"5", StarRating{5, 5}},
        {"6", StarRating{1, 6}},
        {"153.2", StarRating{3, 153}},
        {"0", {}},
        {"300", {}},
        {"four", {}},
    };
    for (const auto& [value, want] : text) EXPECT_EQ(rating_of_text(value), want) << value;
}

TEST(ReadScales, GenresOfTcon) {
    const std::vector<std::pair<std::string_view, std::optional<std::string>>> cases = {
        {"17", "Rock"},
        {"(17)", "Rock"},
        {"(17)(18)", "Rock"},
        {"(31)Eurotrance", "Eurotrance"},
        {"(RX)", "Remix"},
        {"CR", "Cover"},
        {"((17) is a number", "(17) is a number"},
        {"Deep House", "Deep House"},
        {std::string_view("Jazz\0Rock", 9), "Jazz"},  // the first of several values
        {"200", "200"},                               // no name in the list: as stored
        {"(200)", "(200)"},
        {"(17", "(17"},
        {"017", "Rock"},
        {"", {}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(genre_of_tcon(text), want) << text;
}

}  // namespace
}  // namespace tw
