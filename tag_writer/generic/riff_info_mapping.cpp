#include "generic/riff_info_mapping.h"

#include <array>
#include <optional>
#include <utility>

namespace tw {

namespace {

struct RiffInfoExtras {
    RiffInfo read;
};

using FieldName = std::pair<NamedKey, std::string_view>;
constexpr std::array kFields = {
    FieldName{NamedKey::title, "INAM"},   FieldName{NamedKey::artist, "IART"},
    FieldName{NamedKey::album, "IPRD"},   FieldName{NamedKey::year, "ICRD"},
    FieldName{NamedKey::comment, "ICMT"}, FieldName{NamedKey::track_number, "ITRK"},
    FieldName{NamedKey::genre, "IGNR"},   FieldName{NamedKey::rating, "IRTD"},
};

std::optional<NamedKey> key_of(std::string_view id) {
    for (auto [key, name] : kFields)
        if (name == id) return key;
    return std::nullopt;
}

std::optional<std::string_view> id_of(const GenericKey& key) {
    const auto* named = std::get_if<NamedKey>(&key);
    if (!named) return std::nullopt;
    for (auto [k, name] : kFields)
        if (k == *named) return name;
    return std::nullopt;
}

// A text item that has a field, waiting for its place in the list.
struct Pending {
    std::string_view id;
    const std::string* text;
    bool placed = false;
};

}  // namespace

GenericTag riff_info_to_generic(const RiffInfo& info) {
    GenericTag out(TagFormat::riff_info);
    for (const RiffInfoField& field : info.fields)
        if (auto key = key_of(field.id)) out.items().push_back(GenericItem{*key, TextValue{riff_info_text(field.value)}});
    out.extras = RiffInfoExtras{info};
    out.mark_as_read();
    return out;
}

const RiffInfo* riff_info_as_read(const GenericTag& tag) {
    const auto* extras = std::any_cast<RiffInfoExtras>(&tag.extras);
    return extras ? &extras->read : nullptr;
}

RiffInfo generic_to_riff_info(const GenericTag& tag) {
    std::vector<Pending> pending;
    for (const GenericItem& item : tag.items()) {
        auto id = id_of(item.key);
        const auto* text = std::get_if<TextValue>(&item.value);
        if (id && text) pending.push_back(Pending{*id, &text->text});
    }
    auto next_of = [&](std::string_view id) -> Pending* {
        for (Pending& p : pending)
            if (!p.placed && p.id == id) return &p;
        return nullptr;
    };

    RiffInfo out;
    if (const RiffInfo* read = riff_info_as_read(tag)) {
        for (const RiffInfoField& field : read->fields) {
            if (!key_of(field.id)) {
                out.fields.push_back(field);
                continue;
            }
            Pending* item = next_of(field.id);
            if (!item) continue;
            item->placed = true;
            Bytes value = riff_info_text(field.value) == *item->text ? field.value : riff_info_value(*item->text);
            out.fields.push_back(RiffInfoField{field.id, std::move(value)});
        }
    }
    for (const Pending& p : pending)
        if (!p.placed) out.fields.push_back(RiffInfoField{std::string(p.id), riff_info_value(*p.text)});
    return out;
}

}  // namespace tw
