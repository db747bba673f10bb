#include "tags/id3v2/writer.h"

#include <algorithm>
#include <array>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "tags/id3v2/header.h"
#include "tags/id3v2/text_encoding.h"

namespace tw::id3v2 {

namespace {

bool one_of(std::string_view id, std::initializer_list<std::string_view> ids) {
    for (auto x : ids)
        if (x == id) return true;
    return false;
}

// Whether a body of this kind may be stored under this identifier.
bool content_suits_id(const Frame& frame) {
    const std::string& id = frame.id;
    struct Visitor {
        const std::string& id;
        bool operator()(const RawContent&) const { return true; }
        bool operator()(const TextContent&) const {
            return id.starts_with('T') || one_of(id, {"WFED", "GRP1", "MVNM", "MVIN"});
        }
        bool operator()(const UserTextContent&) const { return id == "TXXX"; }
        bool operator()(const UrlContent&) const { return id.starts_with('W'); }
        bool operator()(const UserUrlContent&) const { return id == "WXXX"; }
        bool operator()(const PopularimeterContent&) const { return id == "POPM"; }
    };
    return std::visit(Visitor{id}, frame.content);
}

Result<void> check_frame(const Frame& frame) {
    if (!is_valid_frame_id(frame.id) || !content_suits_id(frame))
        return fail(id3v2_invalid_frame(frame.id, content_kind_name(frame.content)));
    if (frame.flags & frame_flag::encryption) {
        // The method symbol follows the group byte, when there is one.
        const auto* raw = std::get_if<RawContent>(&frame.content);
        std::size_t at = (frame.flags & frame_flag::grouping) ? 1 : 0;
        if (raw && raw->body.size() > at && raw->body[at] > 0x80)
            return fail(id3v2_invalid_encryption_method(raw->body[at]));
    }
    return {};
}

}  // namespace

Result<Bytes> render_frame_body(const Frame& frame) {
    if (frame.body_as_read) return *frame.body_as_read;
    struct Visitor {
        Bytes operator()(const RawContent& c) const { return c.body; }
        Bytes operator()(const TextContent& c) const {
            Bytes out{static_cast<std::uint8_t>(c.encoding)};
            append(out, encode_text(c.text, c.encoding));
            return out;
        }
        Bytes operator()(const UserTextContent& c) const {
            Bytes out{static_cast<std::uint8_t>(c.encoding)};
            append(out, encode_text(c.description, c.encoding));
            append_terminator(out, c.encoding);
            append(out, encode_text(c.text, c.encoding));
            return out;
        }
        Bytes operator()(const UrlContent& c) const { return encode_text(c.url, TextEncoding::latin1); }
        Bytes operator()(const UserUrlContent& c) const {
            Bytes out{static_cast<std::uint8_t>(c.encoding)};
            append(out, encode_text(c.description, c.encoding));
            append_terminator(out, c.encoding);
            append(out, encode_text(c.url, TextEncoding::latin1));
            return out;
        }
        Bytes operator()(const PopularimeterContent& c) const {
            Bytes out = encode_text(c.owner, TextEncoding::latin1);
            out.push_back(0);
            out.push_back(c.rating);
            append(out, c.counter);
            return out;
        }
    };
    return std::visit(Visitor{}, frame.content);
}

Bytes render_frameless_tag(std::uint32_t padding) {
    Bytes out = to_bytes("ID3");
    append(out, Bytes{4, 0, 0});
    put_synchsafe(out, std::min(padding, kMaxTagSize));
    out.resize(out.size() + std::min(padding, kMaxTagSize), 0);
    return out;
}

namespace {

// Every frame, checked and laid out, in the tag's order.
Result<Bytes> render_frames(const Tag& tag) {
    Bytes frames;
    for (const Frame& frame : tag.frames) {
        TW_CHECK(check_frame(frame));
        Bytes body = TW_TRY(render_frame_body(frame));
        if (body.size() > kMaxTagSize) return fail(kTooMuchData);
        append(frames, frame.id);
        put_synchsafe(frames, static_cast<std::uint32_t>(body.size()));
        put_be16(frames, frame.flags);
        append(frames, body);
    }
    return frames;
}

// Header, the rendered frames, then the padding or the footer.
Result<Bytes> assemble_tag(const Tag& tag, const Bytes& frames, std::uint32_t padding) {
    const bool footer = tag.flags & tag_flag::footer;
    const std::uint64_t size = frames.size() + (footer ? 0 : padding);
    if (size > kMaxTagSize) return fail(kTooMuchData);

    const std::uint8_t flags = tag.flags & (tag_flag::experimental | tag_flag::footer);
    auto header = [&](std::string_view magic) {
        Bytes h;
        append(h, magic);
        h.push_back(4);
        h.push_back(0);
        h.push_back(flags);
        put_synchsafe(h, static_cast<std::uint32_t>(size));
        return h;
    };
    Bytes out = header("ID3");
    append(out, frames);
    if (footer) append(out, header("3DI"));
    else out.resize(out.size() + padding, 0);
    return out;
}

}  // namespace

Result<Bytes> render_tag(const Tag& tag, std::uint32_t padding) {
    if (tag.frames.empty()) return Bytes{};
    const Bytes frames = TW_TRY(render_frames(tag));
    return assemble_tag(tag, frames, padding);
}

std::uint32_t padding_for_room(std::optional<std::uint64_t> room, std::uint64_t used) {
    if (!room || *room < kHeaderSize || used > *room || *room - kHeaderSize > kMaxTagSize) return kDefaultPadding;
    return static_cast<std::uint32_t>(*room - used);
}

Result<Bytes> render_tag_into(const Tag& tag, std::optional<std::uint64_t> room) {
    if (tag.frames.empty()) return Bytes{};
    const Bytes frames = TW_TRY(render_frames(tag));
    // A tag with a footer has no padding to fill the room with: assemble_tag
    // ignores the padding there and the tag is as long as its frames make it.
    return assemble_tag(tag, frames, padding_for_room(room, kHeaderSize + frames.size()));
}

}  // namespace tw::id3v2
