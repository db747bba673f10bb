#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/arguments.h"
#include "commands/write_result.h"
#include "core/result.h"
#include "edit/edit_request.h"

namespace tw {

// Each command reads its value (argument 3) at most once, checks it fully
// before the track is opened, edits and saves the track, and reports what it
// wrote.
Result<WriteResult> set_bpm(const std::string& path, const Arguments& args);
Result<WriteResult> set_rating(const std::string& path, const Arguments& args);
Result<WriteResult> set_genre(const std::string& path, const Arguments& args);
Result<WriteResult> set_tags(const std::string& path, const Arguments& args);

// A set command's value checked as a run of the command checks it (the same
// rules, the same error texts), before any track is opened: the edit to
// carry out, and how the record reports it once saved (the command's own
// keys; the path and the other keys are left as they are).
struct CheckedEdit {
    EditRequest request;
    std::function<void(WriteResult&)> report;
};

// Each takes the value as given (argument 3), or nothing.
using EditCheck = Result<CheckedEdit> (*)(const std::optional<std::string>& value);
Result<CheckedEdit> check_bpm(const std::optional<std::string>& value);
Result<CheckedEdit> check_rating(const std::optional<std::string>& value);
Result<CheckedEdit> check_genre(const std::optional<std::string>& value);
Result<CheckedEdit> check_tags(const std::optional<std::string>& value);
// The check of a set command's word ("set-bpm", ...); nullptr for any other word.
EditCheck edit_check_for(std::string_view command);

// Carries out one checked edit on the track at `path`: the record a run prints.
Result<WriteResult> save_checked_edit(const std::string& path, const CheckedEdit& edit);

// The edit each command asks of a track, its value checked: what
// edit_track carries out and plan_edit plans on bytes in memory. The rules
// behind them are data in commands/field_rules.h.
EditRequest bpm_edit(std::optional<std::uint32_t> bpm);
EditRequest rating_edit(std::uint8_t stars);  // 0 clears
EditRequest genre_edit(const std::optional<std::string>& genre);
EditRequest tags_edit(const std::optional<std::string>& list);

// Reads the values the four commands write back from a track, opened
// read-only and never changed: the record they print, null where absent.
Result<WriteResult> get_values(const std::string& path);

// Reads the command word and the track path and runs the command.
Result<WriteResult> run_command(const Arguments& args);

}  // namespace tw
