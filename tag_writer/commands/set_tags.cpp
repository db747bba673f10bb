#include "commands/commands.h"
#include "commands/generic_edit.h"
#include "commands/keyword_list.h"
#include "generic/generic_tag.h"
#include "paths.h"
#include "roads/generic_road.h"
#include "roads/mpeg_road.h"
#include "roads/mp4_road.h"
#include "roads/comment_roads.h"

namespace tw {

namespace {

const char* const kFreeformTags = "----:com.apple.iTunes:TAGS";

void rewrite_id3v2_tags(id3v2::Tag& tag, const std::optional<std::string>& list) {
    for (const char* description : {"TAGS", "TAG", "KEYWORDS"}) {
        auto it = std::find_if(tag.frames.begin(), tag.frames.end(), [&](const id3v2::Frame& f) {
            return f.id == "TXXX" && id3v2::user_frame_description(f) == description;
        });
        if (it != tag.frames.end()) tag.frames.erase(it);
    }
    if (list) tag.frames.push_back(id3v2::make_user_text_frame("TAGS", *list));
}

Result<void> write_tags(const std::string& path, const std::optional<std::string>& list) {
    if (extension_is(path, "mp3"))
        return edit_mpeg_id3v2(path, [&](id3v2::Tag& tag) { rewrite_id3v2_tags(tag, list); });
    if (extension_is(path, "flac")) return comment_road_tags(path, CommentRoad::flac, list);
    if (extension_is(path, "ogg")) return comment_road_tags(path, CommentRoad::ogg_vorbis, list);
    if (extension_is(path, "opus")) return comment_road_tags(path, CommentRoad::opus, list);
    if (is_mp4_family_path(path)) return mp4_road_tags(path, list);

    TaggedFile file = TW_TRY(read_track(path));
    const StoreValue store = [&](GenericTag& tag) { return store_text(tag, std::string(kFreeformTags), *list); };
    edit_generic_file(file,
                      {std::string("TAGS"), std::string("TAG"), std::string("KEYWORDS"), NamedKey::podcast_keywords,
                       std::string(kFreeformTags), std::string("----:com.apple.iTunes:TAG"),
                       std::string("----:com.apple.iTunes:KEYWORDS")},
                      list ? &store : nullptr);
    return save_track(file, path);
}

}  // namespace

Result<WriteResult> set_tags(const std::string& path, const Arguments& args) {
    const std::optional<std::string> list = normalize_tags(TW_TRY(args.value()));
    TW_CHECK(write_tags(path, list));

    WriteResult result;
    result.path = path;
    result.tags = list;
    result.is_vinyl_rip = detect_vinyl_rip(list);
    return result;
}

}  // namespace tw
