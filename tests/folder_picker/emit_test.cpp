// The status line writer on its own: what reaches each stream when a record
// can and cannot be encoded.

#include <gtest/gtest.h>

#include <string>

#include "capture.h"
#include "emit.h"

namespace {

using picker::Status;
using picker::StatusRecord;

TEST(WriteRecord, KeysAbsentFromTheRecordAreLeftOut) {
    CapturedStreams captured;
    ASSERT_TRUE(picker::write_record({Status::selected, "/srv/music", std::nullopt}, captured.streams()));
    EXPECT_EQ(captured.out(), "{\"status\":\"selected\",\"path\":\"/srv/music\"}\n");
    EXPECT_EQ(captured.err(), "");
}

TEST(WriteRecord, InvalidUtf8WritesOnlyTheFailureTextToStandardError) {
    // Each is malformed in its own way: a stray continuation byte, a
    // truncated sequence at the end, an overlong encoding of '/', a surrogate.
    for (const std::string bad : {"/a/\x80", "/a/\xE2\x82", "/a/\xC0\xAF", "/a/\xED\xA0\x80"}) {
        CapturedStreams captured;
        EXPECT_FALSE(picker::write_record({Status::selected, bad, std::nullopt}, captured.streams()));
        EXPECT_EQ(captured.out(), "") << "nothing on standard output";
        EXPECT_EQ(captured.err(), "Unable to encode folder picker result.\n");
    }
}

TEST(EmitDeathTest, EncodingFailureExitsWithStatusOne) {
    EXPECT_EXIT(picker::emit({Status::cancelled, "\xFF", std::nullopt}), testing::ExitedWithCode(1),
                "Unable to encode folder picker result\\.");
}

}  // namespace
