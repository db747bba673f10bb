#include "generic/riff_info_mapping.h"

#include "generic/text_field_list.h"

namespace tw {

namespace {

// A field's value is a text closed by a zero byte.
constexpr TextFieldForm<RiffInfoField> kInfoValue{&RiffInfoField::value, riff_info_text, riff_info_value};

}  // namespace

GenericTag riff_info_to_generic(const RiffInfo& info) {
    GenericTag out(TagFormat::riff_info);
    out.items() = text_fields_to_items(info.fields, kRiffInfoFields, kInfoValue);
    out.extras = RiffInfoExtras{info};
    out.mark_as_read();
    return out;
}

const RiffInfo* riff_info_as_read(const GenericTag& tag) {
    const auto* extras = std::get_if<RiffInfoExtras>(&tag.extras);
    return extras ? &extras->read : nullptr;
}

RiffInfo generic_to_riff_info(const GenericTag& tag) {
    const RiffInfo* read = riff_info_as_read(tag);
    return RiffInfo{items_to_text_fields(tag.items(), read ? &read->fields : nullptr, kRiffInfoFields, kInfoValue)};
}

}  // namespace tw
