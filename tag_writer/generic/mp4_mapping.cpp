#include "generic/mp4_mapping.h"

#include <utility>

#include "core/text.h"
#include "tags/mp4/item_name.h"
#include "tags/mp4/tempo.h"

namespace tw {

namespace {

using mp4::FreeformIdent;
using mp4::Item;

// The key text of an item, or none when no key could name it again.
std::optional<std::string> key_text(const mp4::Identity& identity) {
    if (const auto* freeform = std::get_if<FreeformIdent>(&identity)) {
        // The mean ends at the first colon of the key, so it cannot hold one.
        if (freeform->mean.find(':') != std::string::npos || !is_valid_utf8(freeform->mean) ||
            !is_valid_utf8(freeform->name))
            return std::nullopt;
    }
    return mp4::item_name(identity);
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

std::optional<mp4::Identity> identity_of_key(const GenericKey& key) {
    auto text = kMp4Fields.name_of(key);
    if (!text) return std::nullopt;
    return mp4::identity_named(*text);
}

// The item a generic item becomes, or none. "tmpo" takes integers as the MP4
// road writes them (mp4::tempo_value), and none when no value is a BPM it holds.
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
            } else if (auto bpm = mp4::tempo_value(one)) {
                out.values.push_back(std::move(*bpm));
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
