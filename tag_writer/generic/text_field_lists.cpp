#include "generic/text_field_lists.h"

#include "generic/aiff_text_mapping.h"
#include "generic/riff_info_mapping.h"

namespace tw {

namespace {

// An INFO field's value is a text closed by a zero byte.
constexpr TextFieldList<RiffInfo, RiffInfoField> kInfoList{TagFormat::riff_info, &RiffInfo::fields,
                                                           &RiffInfoField::value, riff_info_text, riff_info_value};

// An AIFF text chunk's content is the bare text.
constexpr TextFieldList<AiffText, AiffTextChunk> kAiffTextList{
    TagFormat::aiff_text, &AiffText::chunks, &AiffTextChunk::content, aiff_chunk_text, aiff_chunk_content};

}  // namespace

GenericTag riff_info_to_generic(const RiffInfo& info) {
    return text_fields_to_generic(info, kInfoList, kRiffInfoFields);
}
RiffInfo generic_to_riff_info(const GenericTag& tag) { return generic_to_text_fields(tag, kInfoList, kRiffInfoFields); }
const RiffInfo* riff_info_as_read(const GenericTag& tag) { return std::get_if<RiffInfo>(&tag.extras); }

GenericTag aiff_text_to_generic(const AiffText& text) {
    return text_fields_to_generic(text, kAiffTextList, kAiffTextFields);
}
AiffText generic_to_aiff_text(const GenericTag& tag) {
    return generic_to_text_fields(tag, kAiffTextList, kAiffTextFields);
}
const AiffText* aiff_text_as_read(const GenericTag& tag) { return std::get_if<AiffText>(&tag.extras); }

}  // namespace tw
