#include "roads/mp4_road.h"

#include <functional>

#include "formats/mp4/mp4_file.h"
#include "core/byte_source.h"
#include "roads/mpeg_road.h"
#include "disk/file_image.h"
#include "formats/mp4/mp4_writer.h"
#include "disk/rewrite.h"
#include "tags/mp4/item_writers.h"

namespace tw {

namespace {

using ItemWriter = std::function<void(mp4::ItemList&)>;

// Reads the item list through a first handle (its opening failure carries the
// context; it holds the track's lock until the save is done), edits it, and
// writes it through a second handle opened for the write (whose failure is the
// bare system error). Both close on every path.
Result<void> mp4_road(const std::string& path, const ItemWriter& write_items) {
    auto reading = FileSource::open_locked(path, FileSource::Mode::read_write);
    if (!reading) return fail(unable_to_open(path, reading.error()));
    Mp4File file = TW_TRY(read_mp4_file(*reading));
    mp4::ItemList list = file.items ? std::move(*file.items) : mp4::ItemList{};
    write_items(list);

    FileSource track = TW_TRY(reading->open_again(FileSource::Mode::read_write));
    FileImage image(track);
    TW_CHECK(write_mp4_item_list(image, list));
    return commit_image(image, track);
}

}  // namespace

Result<void> mp4_road_bpm(const std::string& path, std::optional<std::uint32_t> bpm) {
    return mp4_road(path, [&](mp4::ItemList& list) { mp4::write_mp4_bpm(bpm, list); });
}

Result<void> mp4_road_rating(const std::string& path, bool write, std::uint8_t raw) {
    return mp4_road(path, [&](mp4::ItemList& list) { mp4::write_mp4_rating(write, raw, list); });
}

Result<void> mp4_road_genre(const std::string& path, const std::optional<std::string>& genre) {
    return mp4_road(path, [&](mp4::ItemList& list) { mp4::write_mp4_genre(genre, list); });
}

Result<void> mp4_road_tags(const std::string& path, const std::optional<std::string>& list) {
    return mp4_road(path, [&](mp4::ItemList& items) { mp4::write_mp4_tags(list, items); });
}

}  // namespace tw
