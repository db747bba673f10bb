// Every field `get` reads a value from (commands/read_fields.h) is cleared by
// that value's clear, on every road: the list is walked field by field, each
// alone in a tag, in the spelling `get` matches and, where it matches any
// letter case, in lower case too; after the clear the tag reads no value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/field_rules.h"
#include "commands/read_fields.h"
#include "commands/track_values.h"
#include "containers/container_row.h"
#include "containers/flac/flac_row.h"
#include "containers/mpeg/mpeg_row.h"
#include "edit/road_table.h"
#include "generic/ape_mapping.h"
#include "generic/id3v2_mapping.h"
#include "generic/mp4_mapping.h"
#include "generic/vorbis_mapping.h"
#include "tags/id3v2/popularimeter.h"
#include "tags/id3v2/writer.h"

namespace tw {
namespace {

// One value: its clear, where `get` reads it, a stored text that reads as it.
struct Value {
    const char* name;
    std::function<EditRequest()> clear;
    std::vector<GenericKey> ReadFields::*fields;
    const char* text;
};

bool reads_value(const Value& value, const TrackValues& read) {
    if (value.fields == &ReadFields::rating) return read.rating.has_value();
    if (value.fields == &ReadFields::bpm) return read.bpm.has_value();
    if (value.fields == &ReadFields::genre) return read.genre.has_value();
    return read.tags.has_value();
}

const std::vector<Value>& values() {
    static const std::vector<Value> all{
        {"bpm", [] { return bpm_edit(std::nullopt); }, &ReadFields::bpm, "120"},
        {"rating", [] { return rating_edit(0); }, &ReadFields::rating, "102"},
        {"genre", [] { return genre_edit(std::nullopt); }, &ReadFields::genre, "Jazz"},
        {"tags", [] { return tags_edit(std::nullopt); }, &ReadFields::tags, "t4"},
    };
    return all;
}

std::string lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The spellings of a field `get` matches: as listed, and in lower case where
// it matches any case (an ID3v2 rating text does, after the exact one).
std::vector<GenericKey> spellings(const GenericKey& key, bool any_case) {
    std::vector<GenericKey> out{key};
    if (const auto* text = std::get_if<std::string>(&key); text && any_case && lower(*text) != *text)
        out.emplace_back(std::in_place_type<std::string>, lower(*text));
    return out;
}

std::string describe(const GenericKey& key) {
    if (const auto* text = std::get_if<std::string>(&key)) return *text;
    return "named key " + std::to_string(static_cast<int>(std::get<NamedKey>(key)));
}

// An ID3v2 tag holding the field: POPM of our owner for the rating key, the
// named key's frame, or a TXXX frame of that description.
id3v2::Tag id3v2_holding(const GenericKey& key, const std::string& text) {
    if (const auto* description = std::get_if<std::string>(&key)) {
        id3v2::Tag tag;
        tag.frames.push_back(id3v2::make_user_text_frame(*description, text));
        return tag;
    }
    GenericTag tag(TagFormat::id3v2);
    if (key == GenericKey{NamedKey::rating}) {
        auto body = id3v2::render_frame_body(
            id3v2::make_popularimeter_frame(CORVID_POPM_OWNER, static_cast<std::uint8_t>(std::stoi(text)), 0));
        tag.items().push_back(GenericItem{key, BinaryValue{*body}});
    } else {
        tag.items().push_back(GenericItem{key, TextValue{text}});
    }
    return generic_to_id3v2(tag);
}

mp4::ItemList mp4_holding(const GenericKey& key, const std::string& text) {
    mp4::ItemList list;
    const std::string name = std::get<std::string>(key);
    apply_to_items(FieldRule{{}, {name}}, list, text);
    return list;
}

VorbisComments comments_holding(const GenericKey& key, const std::string& text) {
    VorbisComments block;
    put_field(block, *kVorbisFields.name_of(key), text);
    return block;
}

// An APE tag written and read back; one left without items is not written.
GenericTag ape_round_trip(const GenericTag& tag) {
    auto bytes = generic_to_ape(tag);
    EXPECT_TRUE(bytes.has_value());
    if (!bytes || bytes->empty()) return GenericTag(TagFormat::ape);
    auto read = ape_to_generic(*bytes);
    EXPECT_TRUE(read.has_value());
    return read ? std::move(*read) : GenericTag(TagFormat::ape);
}

GenericTag generic_holding(TagFormat format, const GenericKey& key, const std::string& text) {
    switch (format) {
        case TagFormat::id3v2: return id3v2_to_generic(id3v2_holding(key, text));
        case TagFormat::mp4_ilst: return mp4_to_generic(mp4_holding(key, text));
        case TagFormat::vorbis_comments: return vorbis_to_generic(comments_holding(key, text));
        default: break;
    }
    GenericTag tag(format);
    tag.items().push_back(GenericItem{key, TextValue{text}});
    if (format == TagFormat::ape) return ape_round_trip(tag);
    tag.mark_as_read();
    return tag;
}

// The tag as the next run reads it back from what the save writes.
GenericTag as_saved(const GenericTag& tag) {
    switch (tag.format()) {
        case TagFormat::id3v2: return id3v2_to_generic(generic_to_id3v2(tag));
        case TagFormat::mp4_ilst: return mp4_to_generic(generic_to_mp4(tag));
        case TagFormat::vorbis_comments: return vorbis_to_generic(generic_to_vorbis(tag));
        case TagFormat::ape: return ape_round_trip(tag);
        default: return tag;
    }
}

TEST(ClearsWhatGetReads, TheMpegRoadClearsEveryFieldOfItsId3v2TagAndItsApeTag) {
    int walked = 0;
    for (const Value& value : values()) {
        const EditRequest clear = value.clear();
        if (!clear.mpeg_id3v2) continue;  // set-bpm and set-genre take the generic road
        for (const GenericKey& listed : read_fields(TagFormat::id3v2).*value.fields) {
            const bool any_case = value.fields == &ReadFields::rating;
            for (const GenericKey& key : spellings(listed, any_case)) {
                SCOPED_TRACE(std::string(value.name) + " ID3v2 " + describe(key));
                id3v2::Tag tag = id3v2_holding(key, value.text);
                ASSERT_TRUE(reads_value(value, id3v2_values(id3v2_to_generic(tag), CORVID_POPM_OWNER)));
                clear.mpeg_id3v2(tag);
                EXPECT_FALSE(reads_value(value, id3v2_values(id3v2_to_generic(tag), CORVID_POPM_OWNER)));
                ++walked;
            }
        }
        for (const GenericKey& listed : read_fields(TagFormat::ape).*value.fields)
            for (const GenericKey& key : spellings(listed, true)) {
                SCOPED_TRACE(std::string(value.name) + " APE beside " + describe(key));
                GenericTag ape = generic_holding(TagFormat::ape, key, value.text);
                ASSERT_TRUE(reads_value(value, named_field_values(ape, kMpegRow)));
                clear.mpeg_ape(ape);
                EXPECT_FALSE(reads_value(value, named_field_values(as_saved(ape), kMpegRow)));
            }
    }
    EXPECT_GT(walked, 10);
}

TEST(ClearsWhatGetReads, TheMp4AndCommentRoadsClearEveryFieldTheyRead) {
    for (const Value& value : values()) {
        const EditRequest clear = value.clear();
        if (clear.mp4_items)
            for (const GenericKey& key : read_fields(TagFormat::mp4_ilst).*value.fields) {
                SCOPED_TRACE(std::string(value.name) + " MP4 " + describe(key));
                mp4::ItemList list = mp4_holding(key, value.text);
                ASSERT_TRUE(reads_value(value, mp4_values(mp4_to_generic(list))));
                clear.mp4_items(list);
                EXPECT_FALSE(reads_value(value, mp4_values(mp4_to_generic(list))));
            }
        if (clear.vorbis_comments)
            for (const GenericKey& listed : read_fields(TagFormat::vorbis_comments, &kFlacRow).*value.fields)
                for (const GenericKey& key : spellings(listed, true)) {
                    SCOPED_TRACE(std::string(value.name) + " comments " + describe(key));
                    VorbisComments block = comments_holding(key, value.text);
                    ASSERT_TRUE(reads_value(value, named_field_values(vorbis_to_generic(block), kFlacRow)));
                    clear.vorbis_comments(block);
                    EXPECT_FALSE(reads_value(value, named_field_values(vorbis_to_generic(block), kFlacRow)));
                }
    }
}

// Every extension whose edit takes the generic road, every tag format its
// container takes, the field alone in the file's only tag of that format.
TEST(ClearsWhatGetReads, TheGenericRoadClearsEveryFieldInEveryTagOfTheFile) {
    int walked = 0;
    for (const RoadRow& row : road_table()) {
        if (!row.container) continue;
        for (const Value& value : values()) {
            const EditRequest clear = value.clear();
            if (road_of(row, clear) != Road::generic) continue;
            for (TagFormat format : row.container->accepted_formats) {
                const ReadFields& fields = read_fields(format, row.container);
                const bool any_case = fields.ignoring_case || format == TagFormat::id3v2;
                for (const GenericKey& listed : fields.*value.fields)
                    for (const GenericKey& key : spellings(listed, any_case)) {
                        if (format == TagFormat::id3v2 && any_case && key != listed &&
                            value.fields != &ReadFields::rating)
                            continue;  // only the rating texts match any case in ID3v2
                        SCOPED_TRACE(std::string(row.extension) + " " + value.name + " " +
                                     std::to_string(static_cast<int>(format)) + " " + describe(key));
                        TaggedFile file = row.container->untagged();
                        file.tags.push_back(generic_holding(format, key, value.text));
                        ASSERT_TRUE(reads_value(value, file_values(file, *row.container, CORVID_POPM_OWNER)));
                        clear.generic(file, row);
                        for (GenericTag& tag : file.tags) tag = as_saved(tag);
                        EXPECT_FALSE(reads_value(value, file_values(file, *row.container, CORVID_POPM_OWNER)));
                        ++walked;
                    }
            }
        }
    }
    EXPECT_GT(walked, 100);
}

}  // namespace
}  // namespace tw
