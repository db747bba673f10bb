#include "commands/field_rules.h"

#include <algorithm>

#include "tags/mp4/item_name.h"
#include "tags/mp4/tempo.h"

namespace tw {

void apply_to_comments(const FieldRule& rule, VorbisComments& block, const std::optional<std::string>& value) {
    for (std::string_view name : rule.cleared) remove_fields_named(block, name);
    if (!value) return;
    for (std::string_view name : rule.put) put_field(block, std::string(name), *value);
}

void apply_to_items(const FieldRule& rule, mp4::ItemList& list, const std::optional<std::string>& value) {
    for (std::string_view name : rule.cleared)
        if (auto identity = mp4::identity_named(name)) mp4::remove_items(list, *identity);
    if (!value) return;
    for (std::string_view name : rule.put) {
        auto identity = mp4::identity_named(name);
        if (!identity) continue;
        if (*identity == mp4::Identity{mp4::kTempo}) {
            if (auto tempo = mp4::tempo_value(*value))
                mp4::put_in(list, mp4::Item{mp4::kTempo, {std::move(*tempo)}, {}});
            continue;
        }
        mp4::put_in(list, mp4::Item{std::move(*identity), {mp4::Utf8Text{*value}}, {}});
    }
}

void apply_to_user_texts(const FieldRule& rule, id3v2::Tag& tag, const std::optional<std::string>& value) {
    for (std::string_view description : rule.cleared)
        std::erase_if(tag.frames, [&](const id3v2::Frame& f) {
            return f.id == "TXXX" && id3v2::user_frame_description(f) == description;
        });
    if (!value) return;
    for (std::string_view description : rule.put)
        tag.frames.push_back(id3v2::make_user_text_frame(std::string(description), *value));
}

std::vector<const CommandRules*> all_command_rules() {
    return {&set_bpm_rules(), &set_rating_rules(), &set_genre_rules(), &set_tags_rules()};
}

}  // namespace tw
