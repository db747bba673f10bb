#include "commands/id3v2_rating.h"

#include <string>

#include "core/text.h"
#include "removal_pass.h"
#include "tags/id3v2/popularimeter.h"

#ifndef CORVID_POPM_OWNER
#error "CORVID_POPM_OWNER must name the owner identifier of written POPM frames"
#endif

namespace tw {

namespace {

// Another player's frame whose play count must survive the edit.
bool keeps_play_count(const id3v2::Frame& frame) {
    auto popm = id3v2::read_popularimeter(frame);
    return popm && popm->counts_plays && popm->owner != CORVID_POPM_OWNER;
}

bool is_rating_text(const id3v2::Frame& frame) {
    if (frame.id != "TXXX") return false;
    auto description = id3v2::user_frame_description(frame);
    return description && equals_ignoring_ascii_case(*description, "RATING");
}

}  // namespace

void rewrite_id3v2_rating(id3v2::Tag& tag, bool write, std::uint8_t raw) {
    const std::uint8_t rating = write ? raw : 0;
    for (id3v2::Frame& frame : tag.frames)
        if (keeps_play_count(frame)) id3v2::set_popularimeter_rating(frame, rating);
    removal_pass(tag.frames, [](const id3v2::Frame& f) { return f.id == "POPM" && !keeps_play_count(f); });
    removal_pass(tag.frames, is_rating_text);
    if (!write) return;
    tag.frames.push_back(id3v2::make_popularimeter_frame(CORVID_POPM_OWNER, raw, 0));
    tag.frames.push_back(id3v2::make_user_text_frame("RATING", std::to_string(raw)));
}

}  // namespace tw
