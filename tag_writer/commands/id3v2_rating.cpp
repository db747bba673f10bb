#include "commands/id3v2_rating.h"

#include <algorithm>
#include <string>

#include "core/text.h"
#include "tags/id3v2/popularimeter.h"

#ifndef CORVID_POPM_OWNER
#error "CORVID_POPM_OWNER must name the owner identifier of written POPM frames"
#endif

namespace tw {

namespace {

// Another player's frame whose play count must survive the edit.
bool keeps_play_count(const id3v2::Frame& frame) {
    auto popm = id3v2::popularimeter_of(frame);
    return popm && popm->counts_plays() && popm->owner != CORVID_POPM_OWNER;
}

// The user texts `get` reads a rating from, in any letter case: ours and the
// iTunes-named one other taggers write.
bool names_rating_text(std::string_view description) {
    return equals_ignoring_ascii_case(description, "RATING") ||
           equals_ignoring_ascii_case(description, "----:com.apple.iTunes:RATING");
}

bool is_rating_text(const id3v2::Frame& frame) {
    if (frame.id != "TXXX") return false;
    auto description = id3v2::user_frame_description(frame);
    return description && names_rating_text(*description);
}

// A rating item of an ID3v2 tag on the generic road, as the frame it stands for.
std::optional<id3v2::Frame> popularimeter_of_item(const GenericItem& item) {
    const auto* named = std::get_if<NamedKey>(&item.key);
    const auto* body = std::get_if<BinaryValue>(&item.value);
    if (!named || *named != NamedKey::rating || !body) return std::nullopt;
    return id3v2::Frame{"POPM", 0, id3v2::RawContent{body->bytes}};
}

}  // namespace

std::vector<KeptPlayCount> take_generic_play_counts(TaggedFile& file, std::uint8_t rating) {
    std::vector<KeptPlayCount> kept;
    for (std::size_t t = 0; t < file.tags.size(); ++t) {
        GenericTag& tag = file.tags[t];
        if (tag.format() != TagFormat::id3v2) continue;
        auto& items = tag.items();
        for (std::size_t i = 0; i < items.size();) {
            auto frame = popularimeter_of_item(items[i]);
            if (!frame || !keeps_play_count(*frame) || !id3v2::set_popularimeter_rating(*frame, rating)) {
                ++i;
                continue;
            }
            const auto& body = std::get<id3v2::RawContent>(frame->content).body;
            kept.push_back(KeptPlayCount{t, i + kept.size(), GenericItem{NamedKey::rating, BinaryValue{body}}});
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return kept;
}

void put_back_generic_play_counts(TaggedFile& file, std::vector<KeptPlayCount> kept) {
    for (KeptPlayCount& k : kept) {
        auto& items = file.tags.at(k.tag).items();
        const std::size_t at = std::min(k.position, items.size());
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(k.item));
    }
}

void remove_generic_rating_texts(TaggedFile& file) {
    for (GenericTag& tag : file.tags) {
        if (tag.format() != TagFormat::id3v2) continue;
        std::vector<std::string> names;
        for (const GenericItem& item : tag.items())
            if (const auto* name = std::get_if<std::string>(&item.key);
                name && *name != "RATING" && names_rating_text(*name))
                names.push_back(*name);
        for (const auto& name : names) tag.remove(name);
    }
}

void rewrite_id3v2_rating(id3v2::Tag& tag, bool write, std::uint8_t raw) {
    const std::uint8_t rating = write ? raw : 0;
    for (id3v2::Frame& frame : tag.frames)
        if (keeps_play_count(frame)) id3v2::set_popularimeter_rating(frame, rating);
    std::erase_if(tag.frames, [](const id3v2::Frame& f) { return f.id == "POPM" && !keeps_play_count(f); });
    std::erase_if(tag.frames, is_rating_text);
    if (!write) return;
    tag.frames.push_back(id3v2::make_popularimeter_frame(CORVID_POPM_OWNER, raw, 0));
    tag.frames.push_back(id3v2::make_user_text_frame("RATING", std::to_string(raw)));
}

}  // namespace tw
