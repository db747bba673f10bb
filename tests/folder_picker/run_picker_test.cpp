// The whole core, driven by a scripted dialog: each answer the dialog can give
// and the line and exit status the host receives for it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "capture.h"
#include "decide.h"

namespace {

using picker::Cancelled;
using picker::ClosedOtherwise;
using picker::Confirmed;
using picker::DialogAnswer;

class ScriptedDialog final : public picker::FolderDialog {
public:
    explicit ScriptedDialog(DialogAnswer answer) : answer_(std::move(answer)) {}
    DialogAnswer run() override {
        ++runs;
        return answer_;
    }
    int runs = 0;

private:
    DialogAnswer answer_;
};

struct Case {
    const char* name;
    DialogAnswer answer;
    nlohmann::json expected;  // the decoded line
    int exit_status;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RunPicker : public testing::TestWithParam<Case> {};

TEST_P(RunPicker, WritesOneStringOnlyLineAndMatchingExitStatus) {
    const Case& c = GetParam();
    ScriptedDialog dialog(c.answer);
    CapturedStreams captured;

    const int status = picker::run_picker(dialog, captured.streams());
    const std::string out = captured.out();

    EXPECT_EQ(dialog.runs, 1) << "the dialog is shown exactly once";
    EXPECT_EQ(status, c.exit_status);
    EXPECT_EQ(captured.err(), "");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "exactly one line feed, at the end: " << out;

    const nlohmann::ordered_json decoded = nlohmann::ordered_json::parse(out);
    EXPECT_EQ(decoded.dump() + "\n", out) << "compact: no spaces or breaks between tokens";
    ASSERT_TRUE(decoded.is_object());
    for (const auto& [key, value] : decoded.items()) EXPECT_TRUE(value.is_string()) << key;
    EXPECT_EQ(nlohmann::json(decoded), c.expected);
}

const std::vector<Case> cases = {
    {"selected", Confirmed{"/Users/me/Music"}, {{"status", "selected"}, {"path", "/Users/me/Music"}}, 0},
    {"selected_with_characters_json_escapes",
     Confirmed{"/home/me/\"Live\" \\ B\xC3\xA9la Bart\xC3\xB3k/\t\x01/\xF0\x9F\x8E\xB5"},
     {{"status", "selected"}, {"path", "/home/me/\"Live\" \\ B\xC3\xA9la Bart\xC3\xB3k/\t\x01/\xF0\x9F\x8E\xB5"}},
     0},
    {"confirmed_without_local_item",
     Confirmed{std::nullopt},
     {{"status", "error"}, {"message", "The selected item is not a local or mounted directory."}},
     1},
    {"cancelled", Cancelled{}, {{"status", "cancelled"}}, 2},
    {"closed_otherwise",
     ClosedOtherwise{},
     {{"status", "error"}, {"message", "The folder picker closed unexpectedly."}},
     1},
};

INSTANTIATE_TEST_SUITE_P(Answers, RunPicker, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& p) { return p.param.name; });

TEST(RunPicker, CancelledLineIsExactlyTheBareStatus) {
    ScriptedDialog dialog{Cancelled{}};
    CapturedStreams captured;
    picker::run_picker(dialog, captured.streams());
    EXPECT_EQ(captured.out(), "{\"status\":\"cancelled\"}\n");
}

// A chosen path that is not valid UTF-8 has no JSON form: nothing on standard
// output, the fixed text on standard error, and status 1 although the user did
// choose a folder.
TEST(RunPickerDeathTest, UnencodablePathEndsTheProcessWithStatusOne) {
    ScriptedDialog dialog{Confirmed{"/music/\xFF\xFE-latin1-caf\xE9"}};
    EXPECT_EXIT(picker::run_picker(dialog), testing::ExitedWithCode(1), "^Unable to encode folder picker result\\.\n$");
}

}  // namespace
