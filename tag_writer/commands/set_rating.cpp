#include "commands/commands.h"
#include "commands/id3v2_rating.h"
#include "generic/generic_tag.h"
#include "paths.h"
#include "roads/generic_road.h"
#include "roads/mpeg_road.h"
#include "roads/mp4_road.h"
#include "roads/comment_roads.h"

namespace tw {

namespace {

const char* const kFreeformRating = "----:com.apple.iTunes:RATING";

Result<void> write_rating(const std::string& path, bool write, std::uint8_t raw) {
    if (extension_is(path, "mp3"))
        return edit_mpeg_id3v2(path, [&](id3v2::Tag& tag) { rewrite_id3v2_rating(tag, write, raw); });
    if (extension_is(path, "flac")) return comment_road_rating(path, CommentRoad::flac, write, raw);
    if (extension_is(path, "ogg")) return comment_road_rating(path, CommentRoad::ogg_vorbis, write, raw);
    if (extension_is(path, "opus")) return comment_road_rating(path, CommentRoad::opus, write, raw);
    if (is_mp4_family_path(path)) return mp4_road_rating(path, write, raw);

    TaggedFile file = TW_TRY(read_track(path));
    GenericTag& tag = editable_tag(file);
    tag.remove(NamedKey::rating);
    tag.remove(std::string("RATING"));
    tag.remove(std::string(kFreeformRating));
    if (write) {
        tag.add_text(NamedKey::rating, std::to_string(raw));
        tag.add_text(std::string(kFreeformRating), std::to_string(raw));
    }
    return save_track(file, path);
}

}  // namespace

Result<WriteResult> set_rating(const std::string& path, const Arguments& args) {
    auto value = TW_TRY(args.value());
    if (!value) return fail("A rating between 0 and 5 is required");
    auto parsed = parse_unsigned_decimal(*value, 8);
    if (!parsed) return fail(Error::with_context("Rating must be a number", parsed.error()));
    if (*parsed > 5) return fail("Rating must be between 0 and 5");
    const auto stars = static_cast<std::uint8_t>(*parsed);
    const auto raw = static_cast<std::uint8_t>(stars * 51);

    TW_CHECK(write_rating(path, stars != 0, raw));

    WriteResult result;
    result.path = path;
    if (stars != 0) {
        result.rating = stars;
        result.rating_raw = raw;
    }
    return result;
}

}  // namespace tw
