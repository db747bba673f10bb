#include "generic/id3v2_mapping.h"

#include <utility>

#include "tags/id3v2/writer.h"

namespace tw {

namespace {

using id3v2::Frame;

// The item a frame becomes, or none when it is carried over. The reader
// typed every body it could read; a raw one stays a frame. The rating's POPM
// has no text form: its plain body, as read, is the item.
std::optional<GenericItem> item_of_frame(const Frame& frame) {
    if (const auto* user = std::get_if<id3v2::UserTextContent>(&frame.content)) {
        // Empty and four-byte descriptions stay frames of their own.
        if (user->description.empty() || user->description.size() == 4) return std::nullopt;
        return GenericItem{user->description, TextValue{user->text}};
    }
    if (const auto* user = std::get_if<id3v2::UserUrlContent>(&frame.content)) {
        if (user->description.empty() || user->description.size() == 4) return std::nullopt;
        return GenericItem{user->description, LocatorValue{user->url}};
    }
    const Id3v2Field* row = kId3v2Fields.find_id(frame.id);
    if (!row) return std::nullopt;
    if (row->body == Id3v2Field::Body::binary) {
        // The plain body as read, whether the reader typed it or not.
        if (!id3v2::body_is_plain(frame.flags)) return std::nullopt;
        auto body = id3v2::render_frame_body(frame);
        if (!body) return std::nullopt;
        return GenericItem{row->key, BinaryValue{std::move(*body)}};
    }
    const auto* text = std::get_if<id3v2::TextContent>(&frame.content);
    if (!text) return std::nullopt;
    return GenericItem{row->key, TextValue{text->text}};
}

std::optional<Frame> frame_of_item(const GenericItem& item) {
    const auto utf8 = id3v2::TextEncoding::utf8;
    if (std::holds_alternative<NamedKey>(item.key)) {
        const Id3v2Field* row = kId3v2Fields.find(item.key);
        if (!row) return std::nullopt;
        if (const auto* text = std::get_if<TextValue>(&item.value))
            return Frame{std::string(row->id), 0, id3v2::TextContent{utf8, text->text}};
        if (const auto* binary = std::get_if<BinaryValue>(&item.value))
            return Frame{std::string(row->id), 0, id3v2::RawContent{binary->bytes}};
        return std::nullopt;
    }
    const std::string& name = std::get<std::string>(item.key);
    if (id3v2::is_valid_frame_id(name)) {
        if (const auto* text = std::get_if<TextValue>(&item.value))
            return Frame{name, 0, id3v2::TextContent{utf8, text->text}};
        if (const auto* url = std::get_if<LocatorValue>(&item.value))
            return Frame{name, 0, id3v2::UrlContent{url->url}};
        return std::nullopt;
    }
    if (const auto* text = std::get_if<TextValue>(&item.value))
        return Frame{"TXXX", 0, id3v2::UserTextContent{utf8, name, text->text}};
    if (const auto* url = std::get_if<LocatorValue>(&item.value))
        return Frame{"WXXX", 0, id3v2::UserUrlContent{utf8, name, url->url}};
    return std::nullopt;
}

}  // namespace

GenericTag id3v2_to_generic(const id3v2::Tag& tag) {
    GenericTag out(TagFormat::id3v2);
    Id3v2Extras extras;
    for (const Frame& frame : tag.frames) {
        if (auto item = item_of_frame(frame)) out.items().push_back(std::move(*item));
        else extras.carried.push_back(frame);
    }
    out.extras = std::move(extras);
    out.mark_as_read();
    return out;
}

id3v2::Tag generic_to_id3v2(const GenericTag& tag) {
    id3v2::Tag out;
    for (const GenericItem& item : tag.items())
        if (auto frame = frame_of_item(item)) out.frames.push_back(std::move(*frame));
    const auto* extras = std::get_if<Id3v2Extras>(&tag.extras);
    if (!extras) return out;
    auto carry = [&](auto&& wanted) {
        for (const Frame& f : extras->carried)
            if (wanted(f)) out.frames.push_back(f);
    };
    carry([](const Frame& f) { return f.id == "TRCK" || f.id == "TPOS"; });
    carry([](const Frame& f) { return f.id != "TRCK" && f.id != "TPOS" && f.id != "APIC"; });
    carry([](const Frame& f) { return f.id == "APIC"; });
    return out;
}

namespace {

auto user_text_described(std::string_view description) {
    return [description](const Frame& f) { return f.id == "TXXX" && id3v2::user_frame_description(f) == description; };
}

}  // namespace

void remove_carried_user_text(GenericTag& tag, std::string_view description) {
    auto* extras = std::get_if<Id3v2Extras>(&tag.extras);
    if (!extras) return;
    if (std::erase_if(extras->carried, user_text_described(description)) != 0) extras->carried_removed = true;
}

bool holds_carried_user_text(const GenericTag& tag, std::string_view description) {
    const auto* extras = std::get_if<Id3v2Extras>(&tag.extras);
    return extras && std::any_of(extras->carried.begin(), extras->carried.end(), user_text_described(description));
}

bool id3v2_unchanged(const GenericTag& tag) {
    const auto* extras = std::get_if<Id3v2Extras>(&tag.extras);
    return tag.unchanged() && (!extras || !extras->carried_removed);
}

}  // namespace tw
