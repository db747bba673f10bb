#include "generic/aiff_text_mapping.h"
#include "generic/ape_mapping.h"
#include "generic/generic_tag.h"
#include "generic/id3v1_mapping.h"
#include "generic/id3v2_mapping.h"
#include "generic/mp4_mapping.h"
#include "generic/riff_info_mapping.h"
#include "generic/vorbis_mapping.h"

namespace tw {

static_assert(kId3v2Fields.rows_are_distinct());
static_assert(kId3v1Fields.rows_are_distinct());
static_assert(kApeFields.rows_are_distinct());
static_assert(kVorbisFields.rows_are_distinct());
static_assert(kMp4Fields.rows_are_distinct());
static_assert(kRiffInfoFields.rows_are_distinct());
static_assert(kAiffTextFields.rows_are_distinct());

bool has_field(TagFormat format, NamedKey key) {
    switch (format) {
        case TagFormat::id3v2: return kId3v2Fields.has(key);
        case TagFormat::id3v1: return kId3v1Fields.has(key);
        case TagFormat::ape: return kApeFields.has(key);
        case TagFormat::vorbis_comments: return kVorbisFields.has(key);
        case TagFormat::mp4_ilst: return kMp4Fields.has(key);
        case TagFormat::riff_info: return kRiffInfoFields.has(key);
        case TagFormat::aiff_text: return kAiffTextFields.has(key);
    }
    return false;
}

}  // namespace tw
