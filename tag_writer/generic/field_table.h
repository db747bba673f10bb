#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/text.h"
#include "generic/generic_item.h"

namespace tw {

// A row of a tag format's field table: the named key and the format's own
// name for the field.
struct FieldName {
    NamedKey key;
    std::string_view id;
};

// The fields a tag format has for named keys, one row per key. A format's
// lookups both ways and its `has_field` answer all come from its one table,
// so they cannot disagree. `Row` has a `key` member and, for the lookup by
// native id, an `id` member.
template <typename Row, std::size_t N>
class FieldTable {
public:
    constexpr explicit FieldTable(std::array<Row, N> rows) : rows_(rows) {}

    constexpr const std::array<Row, N>& rows() const { return rows_; }

    constexpr const Row* find(NamedKey key) const {
        for (const Row& row : rows_)
            if (row.key == key) return &row;
        return nullptr;
    }

    // The row of a named key; none for a free-text key.
    constexpr const Row* find(const GenericKey& key) const {
        const auto* named = std::get_if<NamedKey>(&key);
        return named ? find(*named) : nullptr;
    }

    constexpr bool has(NamedKey key) const { return find(key) != nullptr; }

    // No key and no native id in two rows: otherwise a lookup would silently
    // take the first.
    constexpr bool rows_are_distinct() const {
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t j = i + 1; j < N; ++j) {
                if (rows_[i].key == rows_[j].key) return false;
                if constexpr (requires { rows_[i].id; })
                    if (rows_[i].id == rows_[j].id) return false;
            }
        return true;
    }

    // The row whose native id is `id` as `same` compares them.
    template <typename Id, typename Same = std::equal_to<>>
    constexpr const Row* find_id(const Id& id, Same same = {}) const {
        for (const Row& row : rows_)
            if (same(row.id, id)) return &row;
        return nullptr;
    }

    constexpr std::optional<NamedKey> key_of(std::string_view id) const {
        const Row* row = find_id(id);
        return row ? std::optional{row->key} : std::nullopt;
    }

    // The key of a native name compared without regard to ASCII case: the
    // named key of its row, else the name itself as a free-text key.
    GenericKey key_ignoring_case(std::string_view name) const {
        const Row* row =
            find_id(name, [](std::string_view a, std::string_view b) { return equals_ignoring_ascii_case(a, b); });
        return row ? GenericKey{row->key} : GenericKey{std::string(name)};
    }

    // The native name of a key: its row's id for a named key (none when the
    // format has no such field), the text itself for a free-text key.
    std::optional<std::string> name_of(const GenericKey& key) const {
        if (std::holds_alternative<NamedKey>(key)) {
            const Row* row = find(key);
            return row ? std::optional{std::string(row->id)} : std::nullopt;
        }
        return std::get<std::string>(key);
    }

private:
    std::array<Row, N> rows_;
};

}  // namespace tw
