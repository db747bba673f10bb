// The lines of a batch: each request line read as a run of its command
// reads its arguments (the same checks, the same texts), every other line
// answered with a record of its own.
#include <gtest/gtest.h>

#include <cerrno>

#include "batch/batch_record.h"
#include "batch/batch_request.h"
#include "core/messages.h"

namespace tw {
namespace {

struct LineCase {
    std::string line;
    std::optional<std::string> path;
    std::string error;  // empty: a request to carry out
    bool get = false;
    std::size_t edits = 0;
};

TEST(BatchRequest, EachLineIsARequestOrGetsItsError) {
    // Not valid JSON: the parser's words follow the message.
    const std::string bad_json = "(not JSON)";
    const std::vector<LineCase> cases = {
        {R"({"command":"set-rating","path":"/m/a.mp3","value":"4"})", "/m/a.mp3", "", false, 1},
        {R"({"path":"/m/a.mp3","value":"+0128","command":"set-bpm"})", "/m/a.mp3", "", false, 1},
        {R"({"command":"set-bpm","path":"/m/a.mp3","value":null})", "/m/a.mp3", "", false, 1},
        {R"({"command":"set-genre","path":"/m/a.mp3"})", "/m/a.mp3", "", false, 1},
        {"{\"command\":\"get\",\"path\":\"/m/\xC3\xA9.flac\"}\r", "/m/\xC3\xA9.flac", "", true, 0},
        {R"({"command":"get","path":"/m/a.mp3","value":null})", "/m/a.mp3", "", true, 0},
        {R"({"path":"/m/a.mp3","edits":[{"command":"set-rating","value":"4"},{"command":"set-tags","value":"a, b"}]})",
         "/m/a.mp3", "", false, 2},
        {R"({"edits":[{"command":"set-bpm"}],"path":"/m/a.mp3"})", "/m/a.mp3", "", false, 1},
        // The checks and texts of the commands themselves.
        {R"({"command":"set-rating","path":"/m/a.mp3"})", "/m/a.mp3", kRatingRequired},
        {R"({"command":"set-rating","path":"/m/a.mp3","value":"6"})", "/m/a.mp3", kRatingOutOfRange},
        {R"({"command":"set-bpm","path":"/m/a.mp3","value":" 120"})", "/m/a.mp3",
         "BPM must be a number: invalid digit found in string"},
        {R"({"command":"set-bpm","path":"/m/a.mp3","value":""})", "/m/a.mp3",
         "BPM must be a number: cannot parse integer from empty string"},
        {R"({"command":"set-bpm","path":"/m/a.mp3","value":"0"})", "/m/a.mp3", kBpmIsZero},
        {R"({"path":"/m/a.mp3","edits":[{"command":"set-tags","value":"x"},{"command":"set-rating","value":"9"}]})",
         "/m/a.mp3", kRatingOutOfRange},
        {R"({"path":"/m/a.mp3"})", "/m/a.mp3", kCommandRequired},
        {R"({})", std::nullopt, kCommandRequired},
        {R"({"command":"bogus"})", std::nullopt, kTrackPathRequired},
        {R"({"command":"SET-BPM","path":"/m/a.mp3"})", "/m/a.mp3", "Unsupported command: SET-BPM"},
        // What a command line cannot hold, or a JSON line can get wrong.
        {R"({"command":"set-rating","path":"/m/a.mp3","value":4})", "/m/a.mp3", kValueNotTextOrNull},
        {R"({"command":"set-genre","path":"/m/a\u0000.mp3","value":"x"})", std::nullopt,
         "The track path holds a NUL character"},
        {R"({"command":"set-genre","path":"/m/a.mp3","value":"a\u0000b"})", "/m/a.mp3",
         "The value holds a NUL character"},
        {R"({"command":"set-genre","path":7})", std::nullopt, "The track path must be a string"},
        {R"({"command":["set-genre"],"path":"/m/a.mp3"})", "/m/a.mp3", "The command must be a string"},
        {R"({"command":"get","path":"/m/a.mp3","value":"x"})", "/m/a.mp3", kGetTakesNoValue},
        {R"({"command":"set-genre","path":"/m/a.mp3","vaule":"Rock"})", "/m/a.mp3",
         "Unknown key in the request: vaule"},
        {R"({"command":"set-genre","path":"/m/a.mp3","path":"/m/b.mp3"})", std::nullopt,
         "The request holds the key \"path\" more than once"},
        {R"({"path":"/m/a.mp3","edits":[{"command":"set-bpm","command":"set-bpm"}]})", std::nullopt,
         "The request holds the key \"command\" more than once"},
        {R"({"command":"set-genre","path":"/m/a.mp3","edits":[]})", "/m/a.mp3", kCommandOrEdits},
        {R"({"path":"/m/a.mp3","edits":[{"command":"set-bpm"}],"value":"1"})", "/m/a.mp3",
         "Unknown key in the request: value"},
        {R"({"path":"/m/a.mp3","edits":[]})", "/m/a.mp3", kEditsNotAList},
        {R"({"path":"/m/a.mp3","edits":{"command":"set-bpm"}})", "/m/a.mp3", kEditsNotAList},
        {R"({"path":"/m/a.mp3","edits":["set-bpm"]})", "/m/a.mp3", kEditsNotAList},
        {R"({"path":"/m/a.mp3","edits":[{"command":"get"}]})", "/m/a.mp3", "Unsupported edit: get"},
        {R"({"path":"/m/a.mp3","edits":[{"value":"1"}]})", "/m/a.mp3", kCommandRequired},
        {R"({"path":"/m/a.mp3","edits":[{"command":"set-bpm","path":"/m/b.mp3"}]})", "/m/a.mp3",
         "Unknown key in the request: path"},
        {R"({"path":"/m/a.mp3","edits":[{"command":"set-tags","value":["x"]}]})", std::nullopt, kRequestTooDeep},
        {R"(["set-genre","/m/a.mp3"])", std::nullopt, kRequestNotObject},
        {R"("set-genre")", std::nullopt, kRequestNotObject},
        {R"({"command":"set-genre","path":"/m/a.mp3"} x)", std::nullopt, bad_json},
        {R"({"command":"set-genre","path":"/m/a.mp3",})", std::nullopt, bad_json},
        {"{\"command\":\"set-genre\",\"path\":\"/m/\xFF.mp3\"}", std::nullopt, bad_json},
        {R"({"command":"set-genre","path":"/m/\ud800.mp3"})", std::nullopt, bad_json},
        {"set-genre /m/a.mp3 Rock", std::nullopt, bad_json},
        {R"({"command":"set-bpm","path":"/m/a.mp3","value":1e999})", std::nullopt, bad_json},
        {std::string(100000, '[') + std::string(100000, ']'), std::nullopt, kRequestTooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const BatchRequest request = parse_request(c.line);
        EXPECT_EQ(request.path, c.path);
        if (c.error.empty()) {
            ASSERT_FALSE(request.error) << request.error->render();
        } else {
            ASSERT_TRUE(request.error);
            if (c.error == bad_json) {
                EXPECT_EQ(request.error->message, kRequestNotJson);
                EXPECT_EQ(request.error->causes.size(), 1u) << request.error->render();
            } else {
                EXPECT_EQ(request.error->render(), c.error);
            }
            EXPECT_FALSE(is_retryable(*request.error));
        }
        EXPECT_EQ(request.get, c.get);
        EXPECT_EQ(request.edits.size(), c.edits);
    }
}

TEST(BatchRequest, EachEditReportsItsOwnKeysLaterOnesOverEarlierOnes) {
    const BatchRequest request = parse_request(
        R"({"path":"/m/a.flac","edits":[{"command":"set-rating","value":"4"},{"command":"set-tags","value":" Vinyl ,x"},)"
        R"({"command":"set-bpm","value":"99"},{"command":"set-rating","value":"0"},{"command":"set-genre","value":" "}]})");
    ASSERT_FALSE(request.error);
    WriteResult result;
    result.genre = "left from before";
    for (const auto& edit : request.edits) edit.report(result);
    EXPECT_EQ(result.rating, std::nullopt);
    EXPECT_EQ(result.rating_raw, std::nullopt);
    EXPECT_EQ(result.tags, "Vinyl; x");
    EXPECT_TRUE(result.is_vinyl_rip);
    EXPECT_EQ(result.bpm, 99u);
    EXPECT_EQ(result.genre, std::nullopt);
}

TEST(BatchRequest, BlankLinesHoldNoRequest) {
    for (const char* line : {"", " ", "\t\r", "  \r"}) EXPECT_TRUE(is_blank_request(line)) << line;
    for (const char* line : {"x", " {} ", "\v"}) EXPECT_FALSE(is_blank_request(line)) << line;
}

}  // namespace
}  // namespace tw
