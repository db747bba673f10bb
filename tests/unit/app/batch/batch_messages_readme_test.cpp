// The README quotes every error text of the batch itself, so that a host
// can match them: each message, with `<...>` where the line holds a key, a
// word or a cause, is quoted between backquotes there.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_request.h"
#include "core/messages.h"

#ifndef CORVID_README
#error "CORVID_README must name the README to check"
#endif

namespace tw {
namespace {

std::string readme() {
    std::ifstream in(CORVID_README);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every line of the README joined into one, so that a quote broken over two
// lines still reads as one.
std::string joined(std::string text) {
    for (char& ch : text)
        if (ch == '\n') ch = ' ';
    std::string out;
    for (char ch : text) {
        if (ch == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(ch);
    }
    return out;
}

std::vector<std::string> batch_messages() {
    return {
        std::string(kJobsNotANumber) + ": <cause>",
        kJobsOutOfRange,
        unsupported_batch_argument("<word>"),
        request_too_long(kLongestRequest),
        std::string(kRequestNotJson) + ": <cause>",
        kRequestNotObject,
        kRequestTooDeep,
        request_key_repeated("<key>"),
        unknown_request_key("<key>"),
        must_be_text("<what>"),
        kValueNotTextOrNull,
        holds_nul("<what>"),
        kCommandOrEdits,
        kEditsNotAList,
        unsupported_edit("<word>"),
        kGetTakesNoValue,
        std::string(kRequestsNotRead) + ": <cause>",
        kBatchStopped,
    };
}

TEST(BatchMessagesReadme, QuotesEveryErrorOfTheBatch) {
    const std::string text = joined(readme());
    ASSERT_FALSE(text.empty());
    for (const std::string& message : batch_messages()) {
        EXPECT_NE(text.find("`" + message + "`"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace tw
