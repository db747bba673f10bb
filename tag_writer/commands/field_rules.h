#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generic/generic_tag.h"
#include "tags/id3v2/frame.h"
#include "tags/mp4/item_list.h"
#include "tags/vorbis_comments.h"

namespace tw {

// A command's rule for one kind of tag whose fields go by name: the fields
// of each `cleared` name go, name after name; then, when there is a value,
// it goes under each `put` name, in order.
struct FieldRule {
    std::vector<std::string_view> cleared;
    std::vector<std::string_view> put;
};

// In Vorbis comments, names compare without regard to ASCII case.
void apply_to_comments(const FieldRule& rule, VorbisComments& block, const std::optional<std::string>& value);

// In an MP4 item list, a name is an item's name as mp4::item_name spells it
// ("rate", "\xC2\xA9gen", "----:mean:name"). A put item holds the value as
// text, except "tmpo", which holds it as mp4::tempo_value does and is left
// out where that gives none.
void apply_to_items(const FieldRule& rule, mp4::ItemList& list, const std::optional<std::string>& value);

// In an ID3v2 tag, a name is the description of a TXXX frame, compared
// byte for byte; every frame of a cleared description goes.
void apply_to_user_texts(const FieldRule& rule, id3v2::Tag& tag, const std::optional<std::string>& value);

// What a command does on each road it has a rule for, as data. The MPEG and
// generic roads also run code of their own (see the command's file): the
// rating's play counts, the key that suits each tag on the generic road.
struct CommandRules {
    std::string_view command;
    std::optional<FieldRule> mpeg_user_texts = std::nullopt;
    std::optional<FieldRule> mp4_items = std::nullopt;
    std::optional<FieldRule> vorbis_comments = std::nullopt;
    // Cleared in every tag of a file on the generic road.
    std::vector<GenericKey> generic_cleared = {};
};

// The rules of set-bpm, set-rating, set-genre and set-tags, in that order.
std::vector<const CommandRules*> all_command_rules();
const CommandRules& set_bpm_rules();
const CommandRules& set_rating_rules();
const CommandRules& set_genre_rules();
const CommandRules& set_tags_rules();

}  // namespace tw
