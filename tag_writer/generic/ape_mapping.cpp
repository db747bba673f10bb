#include "generic/ape_mapping.h"

#include <utility>

#include "core/text.h"
#include "tags/ape_tag.h"

namespace tw {

Result<GenericTag> ape_to_generic(ByteView whole_tag) {
    ApeTag ape = TW_TRY(parse_ape_tag(whole_tag));
    GenericTag out(TagFormat::ape);
    ApeExtras extras{Bytes(whole_tag.begin(), whole_tag.end()), ape.read_only, {}};
    for (ApeItem& item : ape.items) {
        if (item.read_only) {
            extras.read_only_items.push_back(std::move(item));
            continue;
        }
        ItemValue value;
        switch (item.kind) {
            case ApeItem::Kind::text: value = TextValue{to_string(item.value)}; break;
            case ApeItem::Kind::locator: value = LocatorValue{to_string(item.value)}; break;
            case ApeItem::Kind::binary: value = BinaryValue{item.value}; break;
        }
        out.items().push_back(GenericItem{kApeFields.key_ignoring_case(item.key), std::move(value)});
    }
    out.extras = std::move(extras);
    out.mark_as_read();
    return out;
}

Result<Bytes> generic_to_ape(const GenericTag& tag) {
    const auto* extras = std::get_if<ApeExtras>(&tag.extras);
    if (extras && tag.unchanged()) return extras->original;
    ApeTag ape;
    ape.read_only = extras && extras->read_only;
    for (const GenericItem& item : tag.items()) {
        auto name = kApeFields.name_of(item.key);
        if (!name || !is_valid_ape_key(*name)) continue;  // no APE item can hold it
        ApeItem out{*name, ApeItem::Kind::text, false, {}};
        if (const auto* text = std::get_if<TextValue>(&item.value)) {
            out.value = to_bytes(text->text);
        } else if (const auto* url = std::get_if<LocatorValue>(&item.value)) {
            out.kind = ApeItem::Kind::locator;
            out.value = to_bytes(url->url);
        } else {
            out.kind = ApeItem::Kind::binary;
            out.value = std::get<BinaryValue>(item.value).bytes;
        }
        ape.items.push_back(std::move(out));
    }
    if (extras) ape.items.insert(ape.items.end(), extras->read_only_items.begin(), extras->read_only_items.end());
    if (ape.items.empty()) return Bytes{};
    return render_ape_tag(ape);
}

}  // namespace tw
