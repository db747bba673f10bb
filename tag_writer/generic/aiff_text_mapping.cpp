#include "generic/aiff_text_mapping.h"

#include <array>
#include <optional>
#include <utility>

namespace tw {

namespace {

struct AiffTextExtras {
    AiffText read;
};

using ChunkName = std::pair<NamedKey, std::string_view>;
constexpr std::array kChunks = {
    ChunkName{NamedKey::title, "NAME"},
    ChunkName{NamedKey::artist, "AUTH"},
    ChunkName{NamedKey::comment, "ANNO"},
};

std::optional<NamedKey> key_of(std::string_view id) {
    for (auto [key, name] : kChunks)
        if (name == id) return key;
    return std::nullopt;
}

std::optional<std::string_view> id_of(const GenericKey& key) {
    const auto* named = std::get_if<NamedKey>(&key);
    if (!named) return std::nullopt;
    for (auto [k, name] : kChunks)
        if (k == *named) return name;
    return std::nullopt;
}

struct Pending {
    std::string_view id;
    const std::string* text;
    bool placed = false;
};

}  // namespace

GenericTag aiff_text_to_generic(const AiffText& text) {
    GenericTag out(TagFormat::aiff_text);
    for (const AiffTextChunk& chunk : text.chunks)
        if (auto key = key_of(chunk.id)) out.items().push_back(GenericItem{*key, TextValue{aiff_chunk_text(chunk.content)}});
    out.extras = AiffTextExtras{text};
    out.mark_as_read();
    return out;
}

const AiffText* aiff_text_as_read(const GenericTag& tag) {
    const auto* extras = std::any_cast<AiffTextExtras>(&tag.extras);
    return extras ? &extras->read : nullptr;
}

AiffText generic_to_aiff_text(const GenericTag& tag) {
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

    AiffText out;
    if (const AiffText* read = aiff_text_as_read(tag)) {
        for (const AiffTextChunk& chunk : read->chunks) {
            if (!key_of(chunk.id)) {
                out.chunks.push_back(chunk);
                continue;
            }
            Pending* item = next_of(chunk.id);
            if (!item) continue;
            item->placed = true;
            Bytes content = aiff_chunk_text(chunk.content) == *item->text ? chunk.content : aiff_chunk_content(*item->text);
            out.chunks.push_back(AiffTextChunk{chunk.id, std::move(content)});
        }
    }
    for (const Pending& p : pending)
        if (!p.placed) out.chunks.push_back(AiffTextChunk{std::string(p.id), aiff_chunk_content(*p.text)});
    return out;
}

}  // namespace tw
