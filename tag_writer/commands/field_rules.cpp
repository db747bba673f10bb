#include "commands/field_rules.h"

#include <algorithm>
#include <charconv>

#include "tags/mp4/tempo.h"

namespace tw {

void apply_to_comments(const FieldRule& rule, VorbisComments& block, const std::optional<std::string>& value) {
    for (std::string_view name : rule.cleared) remove_fields_named(block, name);
    if (!value) return;
    for (std::string_view name : rule.put) put_field(block, std::string(name), *value);
}

mp4::Identity mp4_identity_named(std::string_view name) {
    if (name.starts_with("----:")) {
        const std::string_view rest = name.substr(5);
        const std::size_t colon = rest.find(':');
        return mp4::FreeformIdent{std::string(rest.substr(0, colon)),
                                  colon == std::string_view::npos ? std::string() : std::string(rest.substr(colon + 1))};
    }
    mp4::FourCC code{};
    for (std::size_t i = 0; i < code.size() && i < name.size(); ++i) code[i] = static_cast<std::uint8_t>(name[i]);
    return code;
}

void apply_to_items(const FieldRule& rule, mp4::ItemList& list, const std::optional<std::string>& value) {
    for (std::string_view name : rule.cleared) mp4::remove_items(list, mp4_identity_named(name));
    if (!value) return;
    for (std::string_view name : rule.put) {
        mp4::Identity identity = mp4_identity_named(name);
        if (identity == mp4::Identity{mp4::kTempo}) {
            std::uint32_t bpm = 0;
            const char* end = value->data() + value->size();
            if (std::from_chars(value->data(), end, bpm).ptr != end) continue;
            if (auto tempo = mp4::tempo_item(bpm)) mp4::put_in(list, std::move(*tempo));
            continue;
        }
        mp4::put_in(list, mp4::Item{std::move(identity), {mp4::Utf8Text{*value}}, {}});
    }
}

void apply_to_user_texts(const FieldRule& rule, id3v2::Tag& tag, const std::optional<std::string>& value) {
    for (std::string_view description : rule.cleared) {
        auto it = std::find_if(tag.frames.begin(), tag.frames.end(), [&](const id3v2::Frame& f) {
            return f.id == "TXXX" && id3v2::user_frame_description(f) == description;
        });
        if (it != tag.frames.end()) tag.frames.erase(it);
    }
    if (!value) return;
    for (std::string_view description : rule.put)
        tag.frames.push_back(id3v2::make_user_text_frame(std::string(description), *value));
}

std::vector<const CommandRules*> all_command_rules() {
    return {&set_bpm_rules(), &set_rating_rules(), &set_genre_rules(), &set_tags_rules()};
}

}  // namespace tw
