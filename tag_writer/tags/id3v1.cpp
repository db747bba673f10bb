#include "tags/id3v1.h"

#include "core/byte_reader.h"
#include "core/messages.h"

namespace tw {
namespace {

// Field offsets and widths in the record.
constexpr std::size_t kTitleAt = 3, kArtistAt = 33, kAlbumAt = 63, kYearAt = 93, kCommentAt = 97;
constexpr std::size_t kTextWidth = 30, kYearWidth = 4, kShortCommentWidth = 28;
constexpr std::size_t kTrackMarkerAt = kCommentAt + 28, kTrackAt = kCommentAt + 29, kGenreAt = 127;

// A field ends at its first zero byte; writers pad with zeros or spaces, so
// trailing spaces are dropped as well. Each byte is one Latin-1 character.
std::string decode_field(ByteView field) {
    std::size_t end = 0;
    while (end < field.size() && field[end] != 0) ++end;
    while (end > 0 && field[end - 1] == ' ') --end;
    std::string out;
    for (std::uint8_t b : field.first(end)) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

// UTF-8 to Latin-1: one byte per character, '?' for characters above U+00FF
// and for each byte of a malformed sequence.
Bytes encode_latin1(std::string_view utf8) {
    Bytes out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<std::uint8_t>(utf8[i]);
        std::size_t len = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
        bool well_formed = len != 0 && len <= utf8.size() - i;
        for (std::size_t k = 1; well_formed && k < len; ++k) {
            well_formed = (static_cast<std::uint8_t>(utf8[i + k]) & 0xC0) == 0x80;
        }
        if (!well_formed) {
            out.push_back('?');
            ++i;
            continue;
        }
        if (len == 1) {
            out.push_back(lead);
        } else if (len == 2 && lead <= 0xC3) {
            // C2/C3 lead bytes are exactly U+0080..U+00FF (C0/C1 are overlong forms).
            auto cont = static_cast<std::uint8_t>(utf8[i + 1]);
            out.push_back(lead >= 0xC2 ? static_cast<std::uint8_t>(((lead & 0x03) << 6) | (cont & 0x3F)) : '?');
        } else {
            out.push_back('?');
        }
        i += len;
    }
    return out;
}

// Writes `text` into the field, cut to `width` and padded with zeros.
void write_field(Bytes& record, std::size_t at, std::size_t width, std::string_view text) {
    Bytes encoded = encode_latin1(text);
    for (std::size_t k = 0; k < width; ++k) record[at + k] = k < encoded.size() ? encoded[k] : 0;
}

// The track as the record can hold it: 0 is indistinguishable from "none".
std::optional<std::uint8_t> storable_track(const Id3v1Tag& tag) {
    if (tag.track && *tag.track != 0) return tag.track;
    return std::nullopt;
}

}  // namespace

Result<Id3v1Tag> parse_id3v1(ByteView record) {
    if (record.size() != kId3v1Size || !starts_with(record, "TAG")) return fail(kNotATag);
    ByteReader reader(record);
    TW_CHECK(reader.skip(3));
    Id3v1Tag tag;
    tag.title = decode_field(TW_TRY(reader.bytes(kTextWidth)));
    tag.artist = decode_field(TW_TRY(reader.bytes(kTextWidth)));
    tag.album = decode_field(TW_TRY(reader.bytes(kTextWidth)));
    tag.year = decode_field(TW_TRY(reader.bytes(kYearWidth)));
    ByteView comment = TW_TRY(reader.bytes(kTextWidth));
    // ID3v1.1: a zero in the comment's 29th byte followed by a non-zero one.
    if (comment[28] == 0 && comment[29] != 0) {
        tag.track = comment[29];
        comment = comment.first(kShortCommentWidth);
    }
    tag.comment = decode_field(comment);
    tag.genre = TW_TRY(reader.u8());
    return tag;
}

bool is_empty(const Id3v1Tag& tag) {
    return tag.title.empty() && tag.artist.empty() && tag.album.empty() && tag.year.empty() && tag.comment.empty() &&
           !storable_track(tag) && tag.genre == 255;
}

Bytes render_id3v1(const Id3v1Tag& tag, std::optional<ByteView> original) {
    // What the original bytes say; a field is rewritten only where `tag` differs.
    std::optional<Id3v1Tag> before;
    if (original) {
        if (auto parsed = parse_id3v1(*original)) before = std::move(*parsed);
    }
    Bytes record(kId3v1Size, 0);
    if (before) {
        std::copy(original->begin(), original->end(), record.begin());
    } else {
        record[0] = 'T';
        record[1] = 'A';
        record[2] = 'G';
    }

    auto changed = [&](auto member) { return !before || (*before).*member != tag.*member; };
    if (changed(&Id3v1Tag::title)) write_field(record, kTitleAt, kTextWidth, tag.title);
    if (changed(&Id3v1Tag::artist)) write_field(record, kArtistAt, kTextWidth, tag.artist);
    if (changed(&Id3v1Tag::album)) write_field(record, kAlbumAt, kTextWidth, tag.album);
    if (changed(&Id3v1Tag::year)) write_field(record, kYearAt, kYearWidth, tag.year);

    std::optional<std::uint8_t> track = storable_track(tag);
    bool comment_changed = changed(&Id3v1Tag::comment);
    bool track_changed = !before || before->track != track;
    if (comment_changed) write_field(record, kCommentAt, track ? kShortCommentWidth : kTextWidth, tag.comment);
    if (track) {
        // Rewrites identical bytes when nothing changed: an unchanged track
        // was read from exactly these two.
        record[kTrackMarkerAt] = 0;
        record[kTrackAt] = *track;
    } else if (track_changed && !comment_changed) {
        // Dropping the track: byte 28 is already zero, so the comment reads the same.
        record[kTrackAt] = 0;
    }

    if (changed(&Id3v1Tag::genre)) record[kGenreAt] = tag.genre;
    return record;
}

}  // namespace tw
