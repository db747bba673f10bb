// One MP4 item list as the generic road meets it: items the mapping names
// (title, artists, tempo, BPM in either case, keywords, rating) beside items
// it only carries (a freeform of another mean, one whose mean holds a colon,
// a code without a named key, a cover, an item whose data was kept as bytes).
#pragma once

#include <string>
#include <utility>

#include "tags/mp4/item_list.h"

namespace tw::testing {

inline mp4::Item text(mp4::Identity id, std::string value) {
    return mp4::Item{std::move(id), {mp4::Utf8Text{std::move(value)}}, {}};
}

inline const mp4::Item kTitle = text(mp4::fourcc("\xA9nam"), "Title");
inline const mp4::Item kArtists{mp4::fourcc("\xA9"
                                            "ART"),
                                {mp4::Utf8Text{"A"}, mp4::Utf8Text{"B"}},
                                {}};
inline const mp4::Item kTempo{mp4::fourcc("tmpo"), {mp4::SignedInt{120}}, {}};
inline const mp4::Item kBpm = text(mp4::mp4_freeform_ident("BPM"), "120");
inline const mp4::Item kLowerBpm = text(mp4::mp4_freeform_ident("bpm"), "7");
inline const mp4::Item kMood = text(mp4::FreeformIdent{"org.example", "Mood"}, "calm");
inline const mp4::Item kColonMean = text(mp4::FreeformIdent{"a:b", "c"}, "kept");
inline const mp4::Item kComposer = text(mp4::fourcc("\xA9wrt"), "W");
inline const mp4::Item kCover{mp4::fourcc("covr"), {mp4::Picture{mp4::PictureFormat::png, {1, 2}}}, {}};
inline const mp4::Item kKeywords = text(mp4::fourcc("keyw"), "podcast");
inline const mp4::Item kRate = text(mp4::fourcc("rate"), "204");
inline const mp4::Item kOdd{mp4::fourcc("\xA9too"), {}, {0, 0, 0, 9, 't', 'o', 'o', 'l', 0}};

inline const mp4::ItemList kRead{
    {kTitle, kArtists, kTempo, kBpm, kMood, kColonMean, kComposer, kCover, kKeywords, kRate, kLowerBpm, kOdd}};

}  // namespace tw::testing
