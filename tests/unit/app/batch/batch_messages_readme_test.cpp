// The README quotes every error text of the batch itself, so that a host
// can match them: each message, with `<...>` where the line holds a key, a
// word or a cause, is quoted between backquotes there.
// g++ 12 warns, falsely, that the inlined copies of the message builders'
// strings run past them (-Warray-bounds, -Wstringop-overflow, with
// optimisation on).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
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

// A message with the lower error that the program puts after it.
std::string with_cause(std::string_view message) {
    std::string out;
    out.reserve(message.size() + 16);
    out.append(message);
    out.append(": <cause>");
    return out;
}

std::vector<std::string> batch_messages() {
    std::vector<std::string> out;
    out.emplace_back(with_cause(kJobsNotANumber));
    out.emplace_back(kJobsOutOfRange);
    out.emplace_back(unsupported_batch_argument("<word>"));
    out.emplace_back(request_too_long(kLongestRequest));
    out.emplace_back(with_cause(kRequestNotJson));
    out.emplace_back(kRequestNotObject);
    out.emplace_back(kRequestTooDeep);
    out.emplace_back(request_key_repeated("<key>"));
    out.emplace_back(unknown_request_key("<key>"));
    out.emplace_back(must_be_text("<what>"));
    out.emplace_back(kValueNotTextOrNull);
    out.emplace_back(holds_nul("<what>"));
    out.emplace_back(kCommandOrEdits);
    out.emplace_back(kEditsNotAList);
    out.emplace_back(unsupported_edit("<word>"));
    out.emplace_back(kGetTakesNoValue);
    out.emplace_back(with_cause(kRequestsNotRead));
    out.emplace_back(kBatchStopped);
    return out;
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
