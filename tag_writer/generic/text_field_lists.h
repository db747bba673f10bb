#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bytes.h"
#include "generic/field_table.h"
#include "generic/generic_item.h"
#include "generic/generic_tag.h"

namespace tw {

// A list of fields that each hold one text under a four-character identifier
// (RIFF INFO fields, AIFF text chunks): its tag format, where the list keeps
// its fields, and how a field stores its text. `Field` has a `std::string id`
// and the stored bytes. A tag read from such a list keeps the list itself as
// its extras.
template <typename List, typename Field>
struct TextFieldList {
    TagFormat format;
    std::vector<Field> List::*fields;
    Bytes Field::*stored;
    std::string (*text_of)(ByteView stored);
    Bytes (*stored_of)(std::string_view text);
};

// The tag read from a list: the items of the fields that have a named key,
// in list order.
template <typename List, typename Field, std::size_t N>
GenericTag text_fields_to_generic(const List& list, const TextFieldList<List, Field>& form,
                                  const FieldTable<FieldName, N>& table) {
    GenericTag out(form.format);
    for (const Field& field : list.*form.fields)
        if (auto key = table.key_of(field.id))
            out.items().push_back(GenericItem{*key, TextValue{form.text_of(field.*form.stored)}});
    out.extras = list;
    out.mark_as_read();
    return out;
}

// The list to write. Each field of the list as read keeps its place: a field
// of a named key takes the next text item of that key (its stored bytes kept
// when the text is the same) or goes when none is left, and a field without a
// key stays as read. Items the list did not hold follow at the end. Items
// under free-text keys and values that are not text are dropped: the list
// has fixed fields that hold text.
template <typename List, typename Field, std::size_t N>
List generic_to_text_fields(const GenericTag& tag, const TextFieldList<List, Field>& form,
                            const FieldTable<FieldName, N>& table) {
    // A text item that has a field, waiting for its place in the list.
    struct Pending {
        std::string_view id;
        const std::string* text;
        bool placed = false;
    };
    std::vector<Pending> pending;
    for (const GenericItem& item : tag.items()) {
        const FieldName* row = table.find(item.key);
        const auto* text = std::get_if<TextValue>(&item.value);
        if (row && text) pending.push_back(Pending{row->id, &text->text});
    }
    auto next_of = [&](std::string_view id) -> Pending* {
        for (Pending& p : pending)
            if (!p.placed && p.id == id) return &p;
        return nullptr;
    };

    List out{};
    std::vector<Field>& fields = out.*form.fields;
    if (const auto* read = std::get_if<List>(&tag.extras)) {
        for (const Field& field : (*read).*form.fields) {
            if (!table.key_of(field.id)) {
                fields.push_back(field);
                continue;
            }
            Pending* item = next_of(field.id);
            if (!item) continue;
            item->placed = true;
            const Bytes& stored = field.*form.stored;
            Field written{};
            written.id = field.id;
            written.*form.stored = form.text_of(stored) == *item->text ? stored : form.stored_of(*item->text);
            fields.push_back(std::move(written));
        }
    }
    for (const Pending& p : pending) {
        if (p.placed) continue;
        Field added{};
        added.id = std::string(p.id);
        added.*form.stored = form.stored_of(*p.text);
        fields.push_back(std::move(added));
    }
    return out;
}

}  // namespace tw
