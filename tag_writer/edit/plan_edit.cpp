#include "edit/plan_edit.h"

#include "containers/content_check.h"
#include "containers/mp4/mp4_file.h"
#include "containers/mp4/mp4_writer.h"
#include "containers/mpeg/mpeg_file.h"
#include "containers/registry.h"
#include "containers/tag_save.h"
#include "core/messages.h"
#include "disk/stacked_image.h"
#include "generic/ape_mapping.h"

namespace tw {

namespace {

// An APE tag of an MPEG file after the MPEG road's edit: its items of the
// edited field follow the ID3v2 tag. A tag whose items cannot be read holds
// nothing this edit can find, and is kept as it was.
Result<Bytes> ape_in_step(Bytes ape, const EditRequest& request) {
    if (!request.mpeg_ape) return ape;
    auto generic = ape_to_generic(ape);
    if (!generic) return ape;
    request.mpeg_ape(*generic);
    return generic_to_ape(*generic);
}

// The file's own ID3v2 tag (an empty one when it has none) is edited and
// written back with the file's ID3v1 record as it was and its APE tag in step.
Result<FileImage> plan_mpeg_id3v2(const ByteSource& source, const EditRequest& request) {
    MpegFile mpeg = TW_TRY(read_mpeg_file(source));
    id3v2::Tag tag = mpeg.id3v2 ? std::move(mpeg.id3v2->tag) : id3v2::Tag{};
    request.mpeg_id3v2(tag);

    FileImage image(source);
    TW_CHECK(write_id3v2(image, tag));
    if (mpeg.end_tags.id3v1) TW_CHECK(write_id3v1(image, *mpeg.end_tags.id3v1));
    if (mpeg.end_tags.ape) TW_CHECK(write_ape(image, TW_TRY(ape_in_step(std::move(*mpeg.end_tags.ape), request))));
    return image;
}

// The file's item list (an empty one when it has none) is edited and saved.
Result<FileImage> plan_mp4_items(const ByteSource& source, const EditRequest& request) {
    Mp4File file = TW_TRY(read_mp4_file(source));
    mp4::ItemList list = file.items ? std::move(*file.items) : mp4::ItemList{};
    request.mp4_items(list);

    FileImage image(source);
    TW_CHECK(write_mp4_item_list(image, list));
    return image;
}

// The file's own comment block, read with the reader of the row's container.
Result<VorbisComments> read_comment_block(const ByteSource& source, const ContainerRow* reader) {
    if (!reader || !reader->read_comments) return fail(ErrorKind::unsupported, kFormatNotSupported);
    return reader->read_comments(source);
}

// The edited block is written by the writer of the container recognised
// from the content.
Result<FileImage> plan_vorbis_comments(const ByteSource& source, const RoadRow& row, const EditRequest& request) {
    VorbisComments block = TW_TRY(read_comment_block(source, row.container));
    request.vorbis_comments(block);

    FileImage image(source);
    const ContainerRow* writer = TW_TRY(detect_container(image));
    if (!writer->write_comments) return fail(ErrorKind::unsupported, kFormatNotSupported);
    TW_CHECK(writer->write_comments(image, block));
    return image;
}

Result<FileImage> plan_generic(const ByteSource& source, const RoadRow& row, const EditRequest& request) {
    TaggedFile file = TW_TRY(read_tagged_file(source, row.container));
    request.generic(file, row);

    FileImage image(source);
    TW_CHECK(save_tagged_file(file, image));
    return image;
}

}  // namespace

Road road_of(const RoadRow& row, const EditRequest& request) {
    switch (row.preferred_road) {
        case Road::mpeg_id3v2: return request.mpeg_id3v2 ? row.preferred_road : Road::generic;
        case Road::mp4_items: return request.mp4_items ? row.preferred_road : Road::generic;
        case Road::vorbis_comments: return request.vorbis_comments ? row.preferred_road : Road::generic;
        case Road::generic: return Road::generic;
    }
    return Road::generic;
}

Result<FileImage> plan_edit(const ByteSource& source, const RoadRow& row, const EditRequest& request) {
    switch (road_of(row, request)) {
        case Road::mpeg_id3v2: return plan_mpeg_id3v2(source, request);
        case Road::mp4_items: return plan_mp4_items(source, request);
        case Road::vorbis_comments: return plan_vorbis_comments(source, row, request);
        case Road::generic: return plan_generic(source, row, request);
    }
    return fail(ErrorKind::unsupported, kFormatNotSupported);
}

Result<FileImage> plan_edits(const ByteSource& source, const RoadRow& row, std::span<const EditRequest> requests) {
    if (requests.empty()) return FileImage(source);
    std::optional<FileImage> image;
    image.emplace(TW_TRY(plan_edit(source, row, requests.front())));
    for (const EditRequest& request : requests.subspan(1)) {
        auto lower = std::make_shared<const FileImage>(std::move(*image));
        const FileImage upper = TW_TRY(plan_edit(*lower, row, request));
        image.emplace(TW_TRY(flatten_onto_lower(upper, lower)));
    }
    return std::move(*image);
}

}  // namespace tw
