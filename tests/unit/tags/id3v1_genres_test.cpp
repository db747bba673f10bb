#include "tags/id3v1_genres.h"

#include <gtest/gtest.h>

#include <set>

namespace tw {
namespace {

TEST(Id3v1Genres, ListHasItsFixedNumbering) {
    auto genres = id3v1_genres();
    ASSERT_EQ(genres.size(), 192u);
    EXPECT_EQ(genres[0], "Blues");
    EXPECT_EQ(genres[17], "Rock");
    EXPECT_EQ(genres[78], "Rock \xE2\x80\x99n\xE2\x80\x99 Roll");  // U+2019 apostrophes
    EXPECT_EQ(genres[133], "Negerpunk");
    EXPECT_EQ(genres[191], "Psybient");
    // Distinct names, so each one maps back to its own number.
    EXPECT_EQ(std::set<std::string_view>(genres.begin(), genres.end()).size(), genres.size());
    for (std::size_t i = 0; i < genres.size(); ++i) {
        EXPECT_EQ(id3v1_genre_byte(genres[i]), i) << genres[i];
    }
}

TEST(Id3v1Genres, NameOnlyForListedNumbers) {
    EXPECT_EQ(id3v1_genre_name(0), "Blues");
    EXPECT_EQ(id3v1_genre_name(191), "Psybient");
    EXPECT_EQ(id3v1_genre_name(192), std::nullopt);
    EXPECT_EQ(id3v1_genre_name(255), std::nullopt);
}

TEST(Id3v1Genres, NumberOfANameOnly) {
    EXPECT_EQ(id3v1_genre_number("Rock"), 17);
    EXPECT_EQ(id3v1_genre_number("Psybient"), 191);
    // Exact names only: no other letter case, no number typed as text.
    for (std::string_view text : {"rock", "Rock ", "17", "+17", "", "Deep House"})
        EXPECT_EQ(id3v1_genre_number(text), std::nullopt) << '"' << text << '"';
}

TEST(Id3v1Genres, ByteFromNameOrNumber) {
    struct Case {
        std::string_view text;
        int byte;
    };
    const Case cases[] = {
        {"Rock", 17},
        {"Hard Rock", 79},
        {"rock", 255},
        {"Rock ", 255},
        {"17", 17},
        {"+17", 17},
        {"0017", 17},
        {"0", 0},
        {"200", 200},
        {"255", 255},
        {"256", 255},
        {"1000", 255},
        {"-1", 255},
        {"+", 255},
        {"", 255},
        {" 17", 255},
        {"17 ", 255},
        {"++17", 255},
        {"1e1", 255},
        {"0x11", 255},
        {"00000000000000000000000000000000042", 42},
        {"99999999999999999999999999999999999", 255},
        {"\xD9\xA1\xD9\xA7", 255},  // Arabic-Indic digits are not ASCII digits
    };
    for (const auto& c : cases) EXPECT_EQ(id3v1_genre_byte(c.text), c.byte) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tw
