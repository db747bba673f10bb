// The README's table of what each command stores where, read row by row and
// held against the road table and the command rules, so that neither can
// change without the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/field_rules.h"
#include "commands/read_fields.h"
#include "edit/road_table.h"
#include "generic/ape_mapping.h"
#include "generic/id3v2_mapping.h"
#include "generic/riff_info_mapping.h"
#include "generic/vorbis_mapping.h"

#ifndef CORVID_README
#error "CORVID_README must name the README to check"
#endif

namespace tw {
namespace {

constexpr std::size_t kCommands = 4;  // set-bpm, set-rating, set-genre, set-tags

struct TableRow {
    std::vector<std::string> cells;
};

std::vector<std::string> split_cells(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 1;
    for (std::size_t bar = line.find('|', start); bar != std::string::npos; bar = line.find('|', start)) {
        std::string cell = line.substr(start, bar - start);
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
        start = bar + 1;
    }
    return cells;
}

// The table of the section whose heading holds `heading`: its header and its rows.
std::vector<TableRow> readme_table(std::string_view heading = "what each command stores where") {
    std::ifstream in(CORVID_README);
    std::string line;
    bool in_section = false;
    std::vector<TableRow> rows;
    while (std::getline(in, line)) {
        if (line.starts_with("### ") || line.starts_with("#### ")) in_section = line.find(heading) != std::string::npos;
        if (!in_section || !line.starts_with("| ")) continue;
        rows.push_back(TableRow{split_cells(line)});
    }
    return rows;
}

// The text between backquotes, in order; `cleared` gets those within a
// "(clears ...)" or "(also clears ...)", and those within other brackets
// (an owner, say) are left out.
struct CellNames {
    std::vector<std::string> put;
    std::vector<std::string> cleared;
};

CellNames names_in(const std::string& cell) {
    CellNames names;
    int depth = 0;
    bool clearing = false;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '(') {
            ++depth;
            clearing = cell.compare(i, 8, "(clears ") == 0 || cell.compare(i, 13, "(also clears ") == 0;
        } else if (cell[i] == ')') {
            depth = std::max(0, depth - 1);
            clearing = false;
        } else if (cell[i] == '`') {
            const std::size_t end = cell.find('`', i + 1);
            if (end == std::string::npos) break;
            std::string name = cell.substr(i + 1, end - i - 1);
            if (depth == 0) names.put.push_back(std::move(name));
            else if (clearing) names.cleared.push_back(std::move(name));
            i = end;
        }
    }
    return names;
}

// A rule's name as the README writes it: "iTunes:X" for the freeform name,
// "TXXX:X" for an ID3v2 user text; codes are spelled alike ("©gen" in UTF-8).
std::string readme_name(std::string_view name, bool user_text) {
    std::string out;
    if (name.starts_with("----:com.apple.iTunes:")) out = "iTunes:" + std::string(name.substr(22));
    else out = std::string(name);
    return user_text ? "TXXX:" + out : out;
}

std::vector<std::string> readme_names(const std::vector<std::string_view>& names, bool user_text) {
    std::vector<std::string> out;
    for (std::string_view name : names) out.push_back(readme_name(name, user_text));
    return out;
}

EditRequest request_of(std::size_t command) {
    switch (command) {
        case 0: return bpm_edit(120);
        case 1: return rating_edit(4);
        case 2: return genre_edit("Jazz");
        default: return tags_edit("a; b");
    }
}

// The rule of a command on the road its edit of the row takes, when the road
// is one of the three with a rule in data; user texts are ID3v2 names.
const FieldRule* direct_rule(const CommandRules& rules, Road road, bool& user_text) {
    user_text = road == Road::mpeg_id3v2;
    switch (road) {
        case Road::mpeg_id3v2: return rules.mpeg_user_texts ? &*rules.mpeg_user_texts : nullptr;
        case Road::mp4_items: return rules.mp4_items ? &*rules.mp4_items : nullptr;
        case Road::vorbis_comments: return rules.vorbis_comments ? &*rules.vorbis_comments : nullptr;
        case Road::generic: return nullptr;
    }
    return nullptr;
}

TagFormat tag_edited(const RoadRow& row) {
    switch (row.preferred_road) {
        case Road::mpeg_id3v2: return TagFormat::id3v2;
        case Road::mp4_items: return TagFormat::mp4_ilst;
        case Road::vorbis_comments: return TagFormat::vorbis_comments;
        case Road::generic: return row.container->primary_format;
    }
    return TagFormat::id3v2;
}

std::string_view readme_tag_name(TagFormat format) {
    switch (format) {
        case TagFormat::id3v2: return "ID3v2";
        case TagFormat::mp4_ilst: return "MP4 item list";
        case TagFormat::vorbis_comments: return "Vorbis comments";
        case TagFormat::ape: return "APE tag";
        default: return "?";
    }
}

// Whether the first cell names extensions only (not "`.ape` with only an ID3v1 tag").
bool names_extensions_only(const std::string& cell) {
    if (!cell.starts_with("`.")) return false;
    bool quoted = false;
    for (char ch : cell) {
        if (ch == '`') quoted = !quoted;
        else if (!quoted && std::isalpha(static_cast<unsigned char>(ch))) return false;
    }
    return true;
}

// The rows of extensions; each extension with its row (which points into `table`).
std::vector<std::pair<std::string, const TableRow*>> extension_rows(const std::vector<TableRow>& table) {
    std::vector<std::pair<std::string, const TableRow*>> out;
    for (const TableRow& row : table) {
        if (row.cells.empty() || !names_extensions_only(row.cells[0])) continue;
        for (const std::string& name : names_in(row.cells[0]).put) out.emplace_back(name.substr(1), &row);
    }
    return out;
}

TEST(ReadmeTable, HasTheCommandsInTheOrderOfTheRules) {
    const auto table = readme_table();
    ASSERT_GE(table.size(), 3u);
    const auto rules = all_command_rules();
    ASSERT_EQ(rules.size(), kCommands);
    for (std::size_t c = 0; c < kCommands; ++c)
        EXPECT_TRUE(table[0].cells.at(2 + c).starts_with("`" + std::string(rules[c]->command) + "`"))
            << table[0].cells.at(2 + c);
}

TEST(ReadmeTable, NamesEveryExtensionOfTheRoadTableOnceWithItsTag) {
    const auto table = readme_table();
    const auto rows = extension_rows(table);
    for (const RoadRow& road_row : road_table()) {
        SCOPED_TRACE(road_row.extension);
        const auto count =
            std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == road_row.extension; });
        ASSERT_EQ(count, 1);
    }
    for (const auto& [extension, row] : rows) {
        SCOPED_TRACE(extension);
        const RoadRow road_row = road_row_for_path("track." + extension);
        ASSERT_EQ(road_row.extension, extension) << "not in the road table";
        EXPECT_TRUE(row->cells.at(1).starts_with(readme_tag_name(tag_edited(road_row)))) << row->cells.at(1);
    }
}

// Where a command's road is one of the three with a rule in data, the cell
// names what the rule puts, in order, and only fields the rule clears. On the
// generic road, an iTunes-named field the cell names is one the rule clears.
TEST(ReadmeTable, EachCommandCellMatchesTheCommandsRuleOnItsRoad) {
    const auto table = readme_table();
    const auto rows = extension_rows(table);
    const auto rules = all_command_rules();
    int checked_direct = 0;
    for (const auto& [extension, row] : rows) {
        const RoadRow road_row = road_row_for_path("track." + extension);
        for (std::size_t c = 0; c < kCommands; ++c) {
            SCOPED_TRACE(extension + " " + std::string(rules[c]->command));
            const std::string& cell = row->cells.at(2 + c);
            const CellNames names = names_in(cell);
            const Road road = road_of(road_row, request_of(c));
            bool user_text = false;
            if (const FieldRule* rule = direct_rule(*rules[c], road, user_text)) {
                ++checked_direct;
                const auto cleared = readme_names(rule->cleared, user_text);
                EXPECT_EQ(names.put, readme_names(rule->put, user_text)) << cell;
                for (const std::string& name : names.cleared)
                    EXPECT_NE(std::find(cleared.begin(), cleared.end(), name), cleared.end()) << name;
                for (const std::string& name : readme_names(rule->put, user_text))
                    EXPECT_NE(std::find(cleared.begin(), cleared.end(), name), cleared.end()) << name;
                continue;
            }
            if (road != Road::generic) continue;  // the MPEG rating: code, see commands/id3v2_rating.h
            for (std::string name : names.put) {
                if (name.starts_with("TXXX:")) name = name.substr(5);
                if (!name.starts_with("iTunes:")) continue;
                const GenericKey key = std::string("----:com.apple.iTunes:") + name.substr(7);
                const auto& generic = rules[c]->generic_cleared;
                EXPECT_NE(std::find(generic.begin(), generic.end(), key), generic.end()) << name;
            }
        }
    }
    // .mp3 set-tags; .m4a .mp4 .aac .alac x 4; .flac .ogg .opus x 2.
    EXPECT_EQ(checked_direct, 1 + 16 + 6);
}

// The table of what `get` reads, row by row, held against the lists `get`
// reads from (which the commands' clears are held against in
// clears_what_get_reads_test.cpp): each cell names a value's fields in the
// order they are read, a named key by the field its format stores it in.
std::optional<std::string> readme_spelling(TagFormat format, const GenericKey& key) {
    if (const auto* text = std::get_if<std::string>(&key)) return readme_name(*text, format == TagFormat::id3v2);
    switch (format) {
        case TagFormat::id3v2: return kId3v2Fields.name_of(key);
        case TagFormat::vorbis_comments: return kVorbisFields.name_of(key);
        case TagFormat::ape: return kApeFields.name_of(key);
        case TagFormat::riff_info: return kRiffInfoFields.name_of(key);
        default: return std::nullopt;  // an ID3v1 genre is a byte, named in words
    }
}

TEST(ReadmeTable, TheGetTableNamesTheFieldsGetReadsInOrder) {
    const std::vector<std::pair<std::string, TagFormat>> formats = {
        {"ID3v2", TagFormat::id3v2},
        {"MP4 item list", TagFormat::mp4_ilst},
        {"Vorbis comments", TagFormat::vorbis_comments},
        {"APE tag", TagFormat::ape},
        {"RIFF INFO", TagFormat::riff_info},
        {"ID3v1", TagFormat::id3v1},
    };
    const auto table = readme_table("What `get` reads");
    ASSERT_EQ(table.size(), formats.size() + 1);  // and the header
    constexpr std::array columns = {&ReadFields::rating, &ReadFields::bpm, &ReadFields::genre, &ReadFields::tags};
    for (std::size_t r = 0; r < formats.size(); ++r) {
        const auto& [name, format] = formats[r];
        const TableRow& row = table.at(r + 1);
        ASSERT_EQ(row.cells.at(0), name);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            SCOPED_TRACE(name + " column " + std::to_string(c));
            std::vector<std::string> written;
            for (const std::string& one : names_in(row.cells.at(1 + c)).put)
                if (std::find(written.begin(), written.end(), one) == written.end()) written.push_back(one);
            std::vector<std::string> read;
            for (const GenericKey& key : read_fields(format).*columns[c])
                if (auto spelled = readme_spelling(format, key)) read.push_back(*spelled);
            EXPECT_EQ(written, read) << row.cells.at(1 + c);
        }
    }
}

TEST(ReadmeTable, ACellThatDisagreesWithItsRuleIsCaught) {
    const CellNames names = names_in("`TAGS` (clears `TAG`, `KEYWORDS`) + `x` (owner `me`)");
    EXPECT_EQ(names.put, (std::vector<std::string>{"TAGS", "x"}));
    EXPECT_EQ(names.cleared, (std::vector<std::string>{"TAG", "KEYWORDS"}));
    EXPECT_NE(names.put, readme_names(set_tags_rules().mp4_items->put, false));
    EXPECT_EQ(readme_name("----:com.apple.iTunes:TAGS", true), "TXXX:iTunes:TAGS");
}

}  // namespace
}  // namespace tw
