// The records a batch prints for a failure: the run's error line, and whether
// the same request can succeed later.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_record.h"
#include "core/messages.h"

namespace tw {
namespace {

TEST(BatchRecord, AnErrorRecordCarriesTheRunsErrorLine) {
    const Error error = Error::with_context("Unable to open /m/a\nb.mp3 for writing", Error::from_errno(EACCES));
    EXPECT_EQ(
        render_error_record(std::string("/m/a\nb.mp3"), error),
        R"j({"path":"/m/a\nb.mp3","error":"Unable to open /m/a\\nb.mp3 for writing: Permission denied (os error 13)","retryable":false})j");
    EXPECT_EQ(render_error_record(std::nullopt, Error(ErrorKind::usage, kRequestNotObject)),
              R"({"path":null,"error":"The request is not a JSON object","retryable":false})");
}

TEST(BatchRecord, RetryableWhereTheSameRequestCanSucceedLater) {
    const auto with_errno = [](int err) { return Error::with_context("Unable to save", Error::from_errno(err)); };
    const std::vector<std::pair<Error, bool>> cases = {
        {Error(ErrorKind::lock, lock_timed_out_text("/m/a.mp3")), true},
        {Error(ErrorKind::track_changed, kTrackBeingWritten), true},
        {Error(ErrorKind::track_changed, kTrackChanged), true},
        {with_errno(ENOSPC), true},
        {with_errno(EDQUOT), true},
        {with_errno(EAGAIN), true},
        {with_errno(EMFILE), true},
        {with_errno(EACCES), false},
        {with_errno(ENOENT), false},
        {with_errno(EIO), false},
        {Error(ErrorKind::format, kMpegNoFrames), false},
        {Error(ErrorKind::unsupported, kNoFormat), false},
        {Error(ErrorKind::usage, kRatingOutOfRange), false},
    };
    for (const auto& [error, retryable] : cases) EXPECT_EQ(is_retryable(error), retryable) << error.render();
}

}  // namespace
}  // namespace tw
