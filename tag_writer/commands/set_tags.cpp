#include "commands/commands.h"
#include "commands/field_rules.h"
#include "commands/generic_edit.h"
#include "commands/keyword_list.h"
#include "edit/edit_track.h"
#include "generic/generic_tag.h"

namespace tw {

namespace {

const char* const kFreeformTags = "----:com.apple.iTunes:TAGS";
const char* const kFreeformTag = "----:com.apple.iTunes:TAG";
const char* const kFreeformKeywords = "----:com.apple.iTunes:KEYWORDS";

// Besides its own fields, the MPEG and comment roads clear the iTunes-named
// fields that the generic road writes (into an MP2 file's ID3v2 tag, a Speex
// file's comments), which `get` reads as the list too.
const CommandRules kTagsRules{
    .command = "set-tags",
    .mpeg_user_texts = FieldRule{{"TAGS", "TAG", "KEYWORDS", kFreeformTags, kFreeformTag, kFreeformKeywords}, {"TAGS"}},
    .mp4_items = FieldRule{{kFreeformTags, kFreeformTag, kFreeformKeywords}, {kFreeformTags}},
    .vorbis_comments =
        FieldRule{{"TAGS", "TAG", "KEYWORDS", "PODCASTKEYWORDS", kFreeformTags, kFreeformTag, kFreeformKeywords},
                  {"TAGS"}},
    .generic_cleared = {std::string("TAGS"), std::string("TAG"), std::string("KEYWORDS"), NamedKey::podcast_keywords,
                        std::string(kFreeformTags), std::string(kFreeformTag), std::string(kFreeformKeywords)},
};

}  // namespace

const CommandRules& set_tags_rules() { return kTagsRules; }

EditRequest tags_edit(const std::optional<std::string>& list) {
    EditRequest request;
    request.mpeg_id3v2 = [list](id3v2::Tag& tag) { apply_to_user_texts(*kTagsRules.mpeg_user_texts, tag, list); };
    request.mpeg_ape = [list](GenericTag& ape) {
        const StoreValue store = [&](GenericTag& tag) { return store_text(tag, std::string(kFreeformTags), *list); };
        keep_in_step(ape, kTagsRules.generic_cleared, list ? &store : nullptr);
    };
    request.mp4_items = [list](mp4::ItemList& items) { apply_to_items(*kTagsRules.mp4_items, items, list); };
    request.vorbis_comments = [list](VorbisComments& block) {
        apply_to_comments(*kTagsRules.vorbis_comments, block, list);
    };
    request.generic = [list](TaggedFile& file, const RoadRow&) {
        const StoreValue store = [&](GenericTag& tag) { return store_text(tag, std::string(kFreeformTags), *list); };
        edit_generic_file(file, kTagsRules.generic_cleared, list ? &store : nullptr);
    };
    return request;
}

Result<CheckedEdit> check_tags(const std::optional<std::string>& value) {
    const std::optional<std::string> list = normalize_tags(value);
    return CheckedEdit{tags_edit(list), [list](WriteResult& result) {
                           result.tags = list;
                           result.is_vinyl_rip = detect_vinyl_rip(list);
                       }};
}

Result<WriteResult> set_tags(const std::string& path, const Arguments& args) {
    const auto value = TW_TRY(args.value());
    return save_checked_edit(path, TW_TRY(check_tags(value)));
}

}  // namespace tw
