#pragma once

#include "generic/field_table.h"
#include "generic/generic_tag.h"
#include "tags/mp4/item_list.h"

namespace tw {

// The MP4 items that named keys map to, by key text: a code in Latin-1 read
// as UTF-8 ("\xC2\xA9" is the sign ©), or "----:" mean ":" name.
inline constexpr FieldTable kMp4Fields{std::array{
    FieldName{NamedKey::title, "\xC2\xA9nam"},
    FieldName{NamedKey::artist,
              "\xC2\xA9"
              "ART"},
    FieldName{NamedKey::album,
              "\xC2\xA9"
              "alb"},
    FieldName{NamedKey::year,
              "\xC2\xA9"
              "day"},
    FieldName{NamedKey::comment,
              "\xC2\xA9"
              "cmt"},
    FieldName{NamedKey::genre, "\xC2\xA9gen"},
    FieldName{NamedKey::integer_bpm, "tmpo"},
    FieldName{NamedKey::bpm, "----:com.apple.iTunes:BPM"},
    FieldName{NamedKey::rating, "rate"},
    FieldName{NamedKey::podcast_keywords, "keyw"},
}};

// MP4 items as generic items. An item whose values are all UTF-8 text is
// held under its key: a named key when its code (or "----:" mean ":" name)
// matches one, compared without regard to ASCII case, else the free-text key
// of that text (codes read as Latin-1, so "\xA9wrt" is the key "©wrt"). A
// "tmpo" item of signed integers is held under the integer BPM key as their
// decimal text, so that the BPM command can replace and clear it. Every
// other item (other integers, pictures, binary data, items kept verbatim)
// cannot be expressed and is carried over unchanged.
GenericTag mp4_to_generic(const mp4::ItemList& list);

// Rebuilds the item list. Items read from the file that are still in the
// tag, and the carried-over items, are written back exactly as read and in
// their old places; items added to the tag follow them in the tag's order.
// A free-text key becomes the freeform item of that mean and name when it
// reads "----:" mean ":" name, the item of that code when it is four
// characters long, and is dropped otherwise. An added integer BPM becomes
// "tmpo" as a two-byte integer (see mp4::tempo_item), and is dropped when it
// is above that item's range.
mp4::ItemList generic_to_mp4(const GenericTag& tag);

}  // namespace tw
