#include "tags/mp4/item_list.h"

namespace tw::mp4 {

Identity mp4_freeform_ident(std::string_view name) { return FreeformIdent{"com.apple.iTunes", std::string(name)}; }

void remove_items(ItemList& list, const Identity& identity) {
    std::erase_if(list.items, [&](const Item& item) { return item.identity == identity; });
}

void put_in(ItemList& list, Item item) {
    remove_items(list, item.identity);
    list.items.push_back(std::move(item));
}

}  // namespace tw::mp4
