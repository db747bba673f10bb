#include "generic/aiff_text_mapping.h"

#include "generic/text_field_list.h"

namespace tw {

namespace {

// A chunk's content is the bare text.
constexpr TextFieldForm<AiffTextChunk> kChunkContent{&AiffTextChunk::content, aiff_chunk_text, aiff_chunk_content};

}  // namespace

GenericTag aiff_text_to_generic(const AiffText& text) {
    GenericTag out(TagFormat::aiff_text);
    out.items() = text_fields_to_items(text.chunks, kAiffTextFields, kChunkContent);
    out.extras = AiffTextExtras{text};
    out.mark_as_read();
    return out;
}

const AiffText* aiff_text_as_read(const GenericTag& tag) {
    const auto* extras = std::get_if<AiffTextExtras>(&tag.extras);
    return extras ? &extras->read : nullptr;
}

AiffText generic_to_aiff_text(const GenericTag& tag) {
    const AiffText* read = aiff_text_as_read(tag);
    return AiffText{items_to_text_fields(tag.items(), read ? &read->chunks : nullptr, kAiffTextFields, kChunkContent)};
}

}  // namespace tw
