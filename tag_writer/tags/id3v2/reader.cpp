#include "tags/id3v2/reader.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "core/text.h"
#include "tags/id3v2/date_upgrade.h"
#include "tags/id3v2/frame_ids.h"
#include "tags/id3v2/text_padding.h"
#include "tags/id3v2/typed_body.h"

namespace tw::id3v2 {

Bytes remove_unsynchronisation(ByteView bytes) {
    Bytes out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0x00) ++i;
    }
    return out;
}

namespace {

// Where a frame header may start: padding, the end, or a valid identifier.
bool plausible_frame_start(ByteView body, std::size_t at) {
    if (at == body.size()) return true;
    if (at > body.size()) return false;
    if (body[at] == 0) return true;
    if (body.size() - at < 4) return false;
    return is_valid_frame_id(std::string_view(reinterpret_cast<const char*>(body.data() + at), 4));
}

// ID3v2.4 frame sizes are synchsafe, but some writers stored plain numbers.
// Take the reading after which the next frame header makes sense.
std::uint32_t v24_frame_size(std::uint32_t raw, ByteView body, std::size_t content_start) {
    if (raw & 0x80808080u) return raw;
    std::uint32_t synchsafe = decode_synchsafe(raw);
    if (synchsafe == raw || plausible_frame_start(body, content_start + synchsafe)) return synchsafe;
    if (plausible_frame_start(body, content_start + raw)) return raw;
    return synchsafe;
}

// ID3v2.3 status and format flags moved in ID3v2.4, and so did the bytes that
// compression, encryption and grouping add in front of the frame data.
void upgrade_v23_frame(std::uint16_t v23, Frame& frame, ByteView body) {
    std::uint16_t flags = 0;
    if (v23 & 0x8000) flags |= frame_flag::tag_alter_preservation;
    if (v23 & 0x4000) flags |= frame_flag::file_alter_preservation;
    if (v23 & 0x2000) flags |= frame_flag::read_only;
    bool compressed = v23 & 0x0080, encrypted = v23 & 0x0040, grouped = v23 & 0x0020;
    ByteReader r(body);
    std::uint32_t decompressed = 0;
    std::uint8_t method = 0, group = 0;
    bool ok = true;
    if (compressed) ok = ok && r.be32().map([&](std::uint32_t v) { decompressed = v; }).has_value();
    if (encrypted) ok = ok && r.u8().map([&](std::uint8_t v) { method = v; }).has_value();
    if (grouped) ok = ok && r.u8().map([&](std::uint8_t v) { group = v; }).has_value();
    Bytes out;
    if (!ok) {  // too short for its own flags: keep the bytes, drop the flags
        frame.flags = flags;
        frame.content = RawContent{Bytes(body.begin(), body.end())};
        return;
    }
    if (grouped) {
        flags |= frame_flag::grouping;
        out.push_back(group);
    }
    if (encrypted) {
        flags |= frame_flag::encryption;
        out.push_back(method);
    }
    if (compressed) {
        flags |= frame_flag::compression | frame_flag::data_length_indicator;
        put_synchsafe(out, std::min(decompressed, kMaxTagSize));
    }
    append(out, r.rest());
    frame.flags = flags;
    frame.content = RawContent{std::move(out)};
}

// ID3v2.2 pictures name their image format with three letters; ID3v2.4 uses
// a MIME type.
Bytes upgrade_v22_picture(ByteView body) {
    if (body.size() < 4) return Bytes(body.begin(), body.end());
    std::string format = ascii_lowercase(std::string_view(reinterpret_cast<const char*>(body.data() + 1), 3));
    std::string mime = format == "jpg" ? "image/jpeg" : "image/" + format;
    Bytes out{body[0]};
    append(out, mime);
    out.push_back(0);
    append(out, body.subspan(4));
    return out;
}

// v2.4: strips unsynchronisation and a data length indicator that is not
// needed for compression or encryption, so the body is plain frame data.
void normalise_v24_frame(Frame& frame, ByteView body, bool tag_unsynchronised) {
    Bytes data(body.begin(), body.end());
    std::uint16_t flags = frame.flags;
    if ((flags & frame_flag::unsynchronisation) || tag_unsynchronised) {
        data = remove_unsynchronisation(data);
        flags &= static_cast<std::uint16_t>(~frame_flag::unsynchronisation);
    }
    bool dli = flags & frame_flag::data_length_indicator;
    bool packed = flags & (frame_flag::compression | frame_flag::encryption);
    if (dli && !packed) {
        std::size_t prefix = (flags & frame_flag::grouping) ? 1 : 0;
        if (data.size() >= prefix + 4) {
            data.erase(data.begin() + static_cast<std::ptrdiff_t>(prefix),
                       data.begin() + static_cast<std::ptrdiff_t>(prefix + 4));
            flags &= static_cast<std::uint16_t>(~frame_flag::data_length_indicator);
        }
    }
    frame.flags = flags;
    frame.content = RawContent{std::move(data)};
}

// A later user-text frame replaces an earlier one with the same description.
void add_frame(std::vector<Frame>& frames, Frame frame) {
    if (frame.id == "TXXX") {
        if (auto description = user_frame_description(frame)) {
            auto same = std::find_if(frames.begin(), frames.end(), [&](const Frame& f) {
                return f.id == "TXXX" && user_frame_description(f) == description;
            });
            if (same != frames.end()) frames.erase(same);
        }
    }
    frames.push_back(std::move(frame));
}

bool starts_with_frame_id(ByteView body, std::uint8_t major) {
    const std::size_t id_len = major == 2 ? 3 : 4;
    if (body.size() < id_len) return false;
    return std::all_of(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(id_len),
                       [](std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

Result<void> skip_extended_header(ByteReader& r, std::uint8_t major) {
    if (major == 3) {
        std::uint32_t size = TW_TRY(r.be32());  // excludes its own four bytes
        return r.skip(size);
    }
    if (major == 4) {
        std::uint32_t raw = TW_TRY(r.be32());  // includes its own four bytes
        std::uint32_t size = decode_synchsafe(raw);
        if (size < 6) return fail(ErrorKind::truncated, kInvalidSize);
        return r.skip(size - 4);
    }
    return {};
}

}  // namespace

Result<ReadTag> parse_tag(ByteView bytes) {
    ReadTag out;
    out.header = TW_TRY(parse_header(bytes));
    const Header& h = out.header;
    if (bytes.size() - kHeaderSize < h.size) return fail(ErrorKind::truncated, kInvalidSize);
    ByteView stored = bytes.subspan(kHeaderSize, h.size);

    // Before v2.4 unsynchronisation covers the whole tag; in v2.4 each frame.
    const bool unsync = h.flags & tag_flag::unsynchronisation;
    Bytes resynced;
    ByteView body = stored;
    if (unsync && h.major < 4) {
        resynced = remove_unsynchronisation(stored);
        body = resynced;
    }

    ByteReader r(body);
    if (h.flags & tag_flag::extended_header) {
        auto skipped = skip_extended_header(r, h.major);
        // Some writers set the flag without writing the header. When the tag
        // starts with a frame instead, read it as if the flag were clear (the
        // flag is not written back).
        if (!skipped) {
            if (!starts_with_frame_id(body, h.major)) return fail(skipped.error());
            r = ByteReader(body);
        }
    }
    out.tag.flags = h.flags & (tag_flag::experimental | tag_flag::footer);

    const std::size_t header_len = h.major == 2 ? 6 : 10;
    while (r.remaining() >= header_len) {
        ByteView next = r.rest();
        if (next[0] == 0) break;  // padding
        std::size_t id_len = h.major == 2 ? 3 : 4;
        std::string id(reinterpret_cast<const char*>(next.data()), id_len);
        bool id_ok =
            std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
        if (!id_ok) break;
        TW_CHECK(r.skip(id_len));
        std::uint32_t size = 0;
        std::uint16_t flags = 0;
        if (h.major == 2) {
            size = TW_TRY(r.be24());
        } else {
            std::uint32_t raw = TW_TRY(r.be32());
            flags = TW_TRY(r.be16());
            size = h.major == 4 ? v24_frame_size(raw, body, r.position()) : raw;
        }
        if (size > r.remaining()) break;  // a frame cut short ends the tag
        ByteView frame_body = TW_TRY(r.bytes(size));

        Frame frame;
        if (h.major == 2) {
            auto upgraded = upgrade_v22_id(id);
            if (!upgraded) continue;  // no ID3v2.4 counterpart
            frame.id = *upgraded;
            frame.content =
                RawContent{id == "PIC" ? upgrade_v22_picture(frame_body) : Bytes(frame_body.begin(), frame_body.end())};
        } else if (h.major == 3) {
            frame.id = upgrade_v23_id(id);
            upgrade_v23_frame(flags, frame, frame_body);
        } else {
            frame.id = id;
            frame.flags = flags;
            normalise_v24_frame(frame, frame_body, unsync);
        }
        if (h.major < 4) drop_text_padding(frame);
        read_typed_body(frame);
        add_frame(out.tag.frames, std::move(frame));
    }
    if (h.major < 4) upgrade_v23_dates(out.tag.frames);
    return out;
}

}  // namespace tw::id3v2
