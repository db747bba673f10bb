#include "generic/mp4_mapping.h"

#include <charconv>
#include <utility>

#include "core/text.h"
#include "tags/mp4/tempo.h"

namespace tw {

namespace {

using mp4::FourCC;
using mp4::FreeformIdent;
using mp4::Item;

constexpr std::string_view kFreeformPrefix = "----:";

// The key text of an item, or none when no key could name it again.
std::optional<std::string> key_text(const mp4::Identity& identity) {
    if (const auto* code = std::get_if<FourCC>(&identity)) return latin1_to_utf8(*code);
    const auto& freeform = std::get<FreeformIdent>(identity);
    // The mean ends at the first colon of the key, so it cannot hold one.
    if (freeform.mean.find(':') != std::string::npos || !is_valid_utf8(freeform.mean) ||
        !is_valid_utf8(freeform.name))
        return std::nullopt;
    return std::string(kFreeformPrefix) + freeform.mean + ":" + freeform.name;
}

// The text of an item whose values are all UTF-8 text, several joined by zero characters.
std::optional<std::string> text_of(const Item& item) {
    if (!item.verbatim.empty() || item.values.empty()) return std::nullopt;
    std::string joined;
    for (const mp4::DataValue& value : item.values) {
        const auto* text = std::get_if<mp4::Utf8Text>(&value);
        if (!text || !is_valid_utf8(text->text) || text->text.find('\0') != std::string::npos) return std::nullopt;
        if (&value != &item.values.front()) joined.push_back('\0');
        joined += text->text;
    }
    return joined;
}

// The decimal text of a "tmpo" item whose values are all signed integers,
// several joined by zero characters.
std::optional<std::string> tempo_text(const Item& item) {
    if (!item.verbatim.empty() || item.values.empty() || item.identity != mp4::Identity{mp4::kTempo})
        return std::nullopt;
    std::string joined;
    for (const mp4::DataValue& value : item.values) {
        const auto* number = std::get_if<mp4::SignedInt>(&value);
        if (!number) return std::nullopt;
        if (&value != &item.values.front()) joined.push_back('\0');
        joined += std::to_string(number->value);
    }
    return joined;
}

std::optional<GenericItem> expressed_as(const Item& item) {
    if (auto tempo = tempo_text(item)) return GenericItem{NamedKey::integer_bpm, TextValue{std::move(*tempo)}};
    auto key = key_text(item.identity);
    auto text = text_of(item);
    if (!key || !text) return std::nullopt;
    return GenericItem{kMp4Fields.key_ignoring_case(*key), TextValue{std::move(*text)}};
}

// The identity a key text names: "----:" mean ":" name, or four characters
// that Latin-1 can hold.
std::optional<mp4::Identity> identity_of_text(std::string_view key) {
    if (key.starts_with(kFreeformPrefix)) {
        std::string_view rest = key.substr(kFreeformPrefix.size());
        if (std::size_t colon = rest.find(':'); colon != std::string_view::npos)
            return FreeformIdent{std::string(rest.substr(0, colon)), std::string(rest.substr(colon + 1))};
    }
    FourCC code{};
    std::size_t pos = 0, count = 0;
    while (pos < key.size()) {
        auto c = decode_utf8(key, pos);
        if (!c || *c > 0xFF || count == code.size()) return std::nullopt;
        code[count++] = static_cast<std::uint8_t>(*c);
    }
    if (count != code.size()) return std::nullopt;
    return code;
}

std::optional<mp4::Identity> identity_of_key(const GenericKey& key) {
    auto text = kMp4Fields.name_of(key);
    if (!text) return std::nullopt;
    return identity_of_text(*text);
}

// A decimal text that fits an unsigned 32-bit integer.
std::optional<std::uint32_t> unsigned_text(std::string_view text) {
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The item a generic item becomes, or none. "tmpo" takes integers as the MP4
// road writes them; a value that is no BPM in its range is dropped
// rather than stored in a form readers take for another number.
std::optional<Item> item_of(const GenericItem& item, mp4::Identity identity) {
    const bool tempo = identity == mp4::Identity{mp4::kTempo};
    Item out{std::move(identity), {}, {}};
    if (const auto* text = std::get_if<TextValue>(&item.value)) {
        std::string_view rest = text->text;
        while (true) {
            std::size_t zero = rest.find('\0');
            std::string_view one = rest.substr(0, zero);
            if (!tempo) {
                out.values.emplace_back(mp4::Utf8Text{std::string(one)});
            } else if (auto bpm = unsigned_text(one); bpm && *bpm <= mp4::kMaxTempo) {
                out.values.push_back(mp4::tempo_item(*bpm)->values.front());
            }
            if (zero == std::string_view::npos) break;
            rest.remove_prefix(zero + 1);
        }
    } else if (const auto* url = std::get_if<LocatorValue>(&item.value)) {
        out.values.emplace_back(mp4::Utf8Text{url->url});
    } else {
        out.values.emplace_back(mp4::OtherData{0, std::get<BinaryValue>(item.value).bytes});
    }
    if (out.values.empty()) return std::nullopt;
    return out;
}

}  // namespace

GenericTag mp4_to_generic(const mp4::ItemList& list) {
    GenericTag tag(TagFormat::mp4_ilst);
    Mp4Extras extras{list.items, {}};
    for (const Item& item : list.items) {
        extras.expressed.push_back(expressed_as(item));
        if (extras.expressed.back()) tag.items().push_back(*extras.expressed.back());
    }
    tag.extras = std::move(extras);
    tag.mark_as_read();
    return tag;
}

mp4::ItemList generic_to_mp4(const GenericTag& tag) {
    static const Mp4Extras kNothingRead;
    const auto* found = std::get_if<Mp4Extras>(&tag.extras);
    const Mp4Extras& extras = found ? *found : kNothingRead;

    // Items are only ever removed from the tag or appended to it, so the read
    // items still there appear in their read order: match them in one sweep.
    // The items add_text appended are new even when a read item (removed
    // before) had the same value: a command that rewrites "tmpo" gets the
    // width it writes, not the width read.
    const std::size_t added_begin = tag.items().size() - tag.added_count();
    std::vector<bool> kept(extras.read.size(), false);
    std::vector<const GenericItem*> added;
    std::size_t next = 0;
    for (std::size_t at = 0; at < tag.items().size(); ++at) {
        const GenericItem& item = tag.items()[at];
        std::size_t i = at < added_begin ? next : extras.read.size();
        while (i < extras.read.size() && extras.expressed[i] != item) ++i;
        if (i < extras.read.size()) {
            kept[i] = true;
            next = i + 1;
        } else {
            added.push_back(&item);
        }
    }

    mp4::ItemList list;
    for (std::size_t i = 0; i < extras.read.size(); ++i)
        if (!extras.expressed[i] || kept[i]) list.items.push_back(extras.read[i]);
    for (const GenericItem* added_item : added)
        if (auto identity = identity_of_key(added_item->key))
            if (auto item = item_of(*added_item, std::move(*identity))) list.items.push_back(std::move(*item));
    return list;
}

}  // namespace tw
