#include "containers/tag_save.h"

#include "containers/content_check.h"
#include "containers/end_tags/end_tags_writer.h"
#include "containers/generic_writers.h"
#include "generic/ape_mapping.h"
#include "generic/id3v1_mapping.h"
#include "generic/id3v2_mapping.h"

namespace tw {

namespace {

Result<Container> accepting_container(const FileImage& image, TagFormat format) {
    Container c = TW_TRY(detect_container(image));
    if (!container_accepts(c, format)) return fail(ErrorKind::unsupported, kFormatNotSupported);
    return c;
}

Result<void> write_generic_tag(FileImage& image, const GenericTag& tag) {
    switch (tag.format()) {
        case TagFormat::id3v2:
            return write_id3v2(image, generic_to_id3v2(tag));
        case TagFormat::id3v1: {
            TW_TRY(accepting_container(image, TagFormat::id3v1));
            return write_id3v1(image, generic_to_id3v1(tag));
        }
        case TagFormat::ape: {
            TW_TRY(accepting_container(image, TagFormat::ape));
            return write_ape(image, TW_TRY(generic_to_ape(tag)));
        }
        case TagFormat::mp4_ilst: {
            TW_TRY(accepting_container(image, TagFormat::mp4_ilst));
            return write_mp4_generic(image, tag);
        }
        case TagFormat::vorbis_comments: {
            Container c = TW_TRY(accepting_container(image, TagFormat::vorbis_comments));
            return write_vorbis_generic(image, c, tag);
        }
        case TagFormat::riff_info: {
            TW_TRY(accepting_container(image, TagFormat::riff_info));
            return write_wav_info_generic(image, tag);
        }
        case TagFormat::aiff_text: {
            TW_TRY(accepting_container(image, TagFormat::aiff_text));
            return write_aiff_text_generic(image, tag);
        }
    }
    return fail(ErrorKind::unsupported, kFormatNotSupported);
}

}  // namespace

Result<void> save_tagged_file(const TaggedFile& file, FileImage& image) {
    for (const GenericTag& tag : file.tags) TW_CHECK(write_generic_tag(image, tag));
    return {};
}

Result<void> write_id3v2(FileImage& image, const id3v2::Tag& tag) {
    Container c = TW_TRY(accepting_container(image, TagFormat::id3v2));
    switch (c) {
        case Container::mpeg:
        case Container::aac:
            return write_id3v2_at_start(image, tag);
        case Container::flac:
        case Container::ape:
        case Container::musepack:
            // These streams may not carry a leading ID3v2 tag; only its removal is allowed.
            if (!tag.frames.empty()) return fail(ErrorKind::unsupported, kFormatNotSupported);
            return write_id3v2_at_start(image, id3v2::Tag{});
        case Container::wav:
        case Container::aiff:
            return write_id3v2_chunk(image, c, tag);
        default:
            return fail(ErrorKind::unsupported, kFormatNotSupported);
    }
}

Result<void> write_id3v1(FileImage& image, Bytes record) {
    TW_TRY(accepting_container(image, TagFormat::id3v1));
    return write_id3v1_at_end(image, std::move(record));
}

Result<void> write_ape(FileImage& image, Bytes tag) {
    TW_TRY(accepting_container(image, TagFormat::ape));
    return write_ape_at_end(image, std::move(tag));
}

}  // namespace tw
