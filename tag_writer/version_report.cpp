#include "version_report.h"

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "commands/field_rules.h"
#include "core/text.h"
#include "edit/road_table.h"

#ifndef CORVID_POPM_OWNER
#error "CORVID_POPM_OWNER must name the owner identifier of written POPM frames"
#endif

namespace tw {

namespace {

std::string_view road_name(Road road) {
    switch (road) {
        case Road::mpeg_id3v2: return "mpeg";
        case Road::mp4_items: return "mp4";
        case Road::vorbis_comments: return "vorbis_comments";
        case Road::generic: return "generic";
    }
    return "generic";
}

// The container a row's files are read as: the MP4 road reads every file as
// MP4, the other roads by the row's container (none: refused).
nlohmann::ordered_json container_of(const RoadRow& row) {
    if (row.preferred_road == Road::mp4_items) return "mp4";
    if (!row.container) return nullptr;
    return ascii_lowercase(row.container->name);
}

}  // namespace

std::string version_report_json(std::string_view version) {
    // Each command's edit, whatever its value: only the roads it has matter here.
    const std::pair<std::string_view, EditRequest> commands[] = {
        {set_bpm_rules().command, bpm_edit(1)},
        {set_rating_rules().command, rating_edit(1)},
        {set_genre_rules().command, genre_edit(std::string("x"))},
        {set_tags_rules().command, tags_edit(std::string("x"))},
    };
    nlohmann::ordered_json json;
    json["name"] = "corvid-tag-writer";
    json["version"] = version;
    json["popm_owner"] = CORVID_POPM_OWNER;
    json["commands"] = nlohmann::ordered_json::array();
    for (const auto& [name, request] : commands) json["commands"].push_back(name);
    json["commands"].push_back("get");
    json["commands"].push_back("batch");
    json["extensions"] = nlohmann::ordered_json::array();
    for (const RoadRow& row : road_table()) {
        nlohmann::ordered_json roads;
        for (const auto& [name, request] : commands) roads[std::string(name)] = road_name(road_of(row, request));
        json["extensions"].push_back(
            {{"extension", row.extension}, {"container", container_of(row)}, {"roads", roads}});
    }
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tw
