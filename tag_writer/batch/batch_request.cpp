#include "batch/batch_request.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "core/messages.h"

namespace tw {

namespace {

using Json = nlohmann::json;

// A request has at most an object in a list in an object.
constexpr int kDeepestRequest = 3;

// The parse error's own words, without the library's prefix of where it happened.
std::string parse_failure_cause(const std::string& what) {
    const std::size_t column = what.find(", column ");
    if (column != std::string::npos) {
        const std::size_t colon = what.find(": ", column);
        if (colon != std::string::npos) return what.substr(colon + 2);
    }
    return what;
}

struct Parsed {
    Json json;
    std::optional<Error> error;
};

// Parses strictly: JSON as RFC 8259 has it, a key at most once per object,
// nesting no deeper than a request's.
Parsed parse_json(std::string_view line) {
    std::vector<std::set<std::string>> open_objects;
    std::optional<Error> found;
    auto check = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (found) return false;
        switch (event) {
            case Json::parse_event_t::object_start:
                if (depth >= kDeepestRequest) found = Error(ErrorKind::usage, kRequestTooDeep);
                open_objects.emplace_back();
                break;
            case Json::parse_event_t::array_start:
                if (depth >= kDeepestRequest) found = Error(ErrorKind::usage, kRequestTooDeep);
                break;
            case Json::parse_event_t::object_end:
                if (!open_objects.empty()) open_objects.pop_back();
                break;
            case Json::parse_event_t::key: {
                const std::string& key = parsed.get_ref<const std::string&>();
                if (!open_objects.empty() && !open_objects.back().insert(key).second) {
                    found = Error(ErrorKind::usage, request_key_repeated(key));
                }
                break;
            }
            default: break;
        }
        return !found;
    };
    Parsed result;
    try {
        result.json = Json::parse(line.begin(), line.end(), check);
    } catch (const Json::exception& e) {  // a syntax error, or a number too large for any type
        if (!found)
            found = Error::with_context(kRequestNotJson, Error(ErrorKind::usage, parse_failure_cause(e.what())));
    }
    result.error = found;
    return result;
}

// A string member, without NUL (a path or an argument never holds one);
// nullopt when absent, or null where `null_allowed`.
Result<std::optional<std::string>> text_member(const Json& object, const char* key, std::string_view what,
                                               bool null_allowed = false) {
    const auto it = object.find(key);
    if (it == object.end() || (null_allowed && it->is_null())) return std::optional<std::string>{};
    if (!it->is_string()) return fail(ErrorKind::usage, null_allowed ? kValueNotTextOrNull : must_be_text(what));
    std::string text = it->get<std::string>();
    if (text.find('\0') != std::string::npos) return fail(ErrorKind::usage, holds_nul(what));
    return std::optional<std::string>(std::move(text));
}

Result<void> only_keys(const Json& object, std::initializer_list<std::string_view> keys) {
    for (const auto& [key, value] : object.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            return fail(ErrorKind::usage, unknown_request_key(key));
        }
    }
    return {};
}

Result<std::optional<std::string>> value_of(const Json& object) {
    return text_member(object, "value", "The value", true);
}

// One edit of the list: {"command":"set-...","value":...}.
Result<CheckedEdit> read_edit(const Json& edit) {
    if (!edit.is_object()) return fail(ErrorKind::usage, kEditsNotAList);
    TW_CHECK(only_keys(edit, {"command", "value"}));
    const auto command = TW_TRY(text_member(edit, "command", "The command"));
    if (!command) return fail(ErrorKind::usage, kCommandRequired);
    const EditCheck check = edit_check_for(*command);
    if (check == nullptr) return fail(ErrorKind::usage, unsupported_edit(*command));
    return check(TW_TRY(value_of(edit)));
}

// Fills `request` from the object, in the order a run checks its arguments:
// the command, the path, then the command word and its value.
Result<void> read_request(const Json& object, BatchRequest& request) {
    // The record of a request that fails names its track wherever the line does.
    if (auto path = text_member(object, "path", "The track path")) request.path = std::move(*path);
    const bool has_edits = object.contains("edits");
    if (has_edits && object.contains("command")) return fail(ErrorKind::usage, kCommandOrEdits);
    if (has_edits) {
        TW_CHECK(only_keys(object, {"path", "edits"}));
    } else {
        TW_CHECK(only_keys(object, {"command", "path", "value"}));
    }
    const auto command = TW_TRY(text_member(object, "command", "The command"));
    request.path = TW_TRY(text_member(object, "path", "The track path"));
    if (!command && !has_edits) return fail(ErrorKind::usage, kCommandRequired);
    if (!request.path) return fail(ErrorKind::usage, kTrackPathRequired);

    if (has_edits) {
        const Json& edits = *object.find("edits");
        if (!edits.is_array() || edits.empty()) return fail(ErrorKind::usage, kEditsNotAList);
        for (const Json& edit : edits) request.edits.push_back(TW_TRY(read_edit(edit)));
        return {};
    }
    if (*command == "get") {
        if (TW_TRY(value_of(object))) return fail(ErrorKind::usage, kGetTakesNoValue);
        request.get = true;
        return {};
    }
    const EditCheck check = edit_check_for(*command);
    if (check == nullptr) return fail(ErrorKind::usage, unsupported_command(*command));
    const auto value = TW_TRY(value_of(object));
    request.edits.push_back(TW_TRY(check(value)));
    return {};
}

}  // namespace

bool is_blank_request(std::string_view line) { return line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

BatchRequest parse_request(std::string_view line) {
    BatchRequest request;
    Parsed parsed = parse_json(line);
    if (parsed.error) {
        request.error = std::move(parsed.error);
        return request;
    }
    if (!parsed.json.is_object()) {
        request.error = Error(ErrorKind::usage, kRequestNotObject);
        return request;
    }
    if (auto read = read_request(parsed.json, request); !read) {
        request.error = read.error();
        request.get = false;
        request.edits.clear();
    }
    return request;
}

}  // namespace tw
