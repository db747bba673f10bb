// A run of one command whose result line cannot be written (standard output
// on a full device): the error line says whether the track holds the edit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/arguments.h"
#include "one_command.h"
#include "support/rewrite_test_io.h"

namespace tw {
namespace {

using namespace tw::testing;

// What a descriptor holds once its writers are closed.
std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

TEST(OneCommand, AResultLineThatCannotBeWrittenSaysWhetherTheEditWasSaved) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full here";
    const std::string saved =
        "The edit was saved, but its result line could not be written to standard output: "
        "No space left on device (os error 28)\n";
    struct Case {
        std::vector<const char*> args;  // after the track path
        const char* command;
        std::string line;
        bool changed;
    };
    const std::vector<Case> cases = {
        {{"Jazz"}, "set-genre", saved, true},
        {{}, "set-bpm", saved, true},  // a clear is an edit too
        {{"a, b"}, "set-tags", saved, true},
        {{"1"}, "set-rating", saved, true},
        // Nothing was saved: the line says only what failed.
        {{},
         "get",
         "Unable to write the result line to standard output: No space left on device (os error 28)\n",
         false},
        // A command that fails prints its own error; standard output is never tried.
        {{"9"}, "set-rating", "Rating must be between 0 and 5\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ScratchFolder folder;
        const std::string path = folder.file("a.mp3");
        write_file(path, read_file((std::filesystem::path(CORVID_FIXTURES_DIR) / "mpeg/id3v24.mp3").string()));
        const Bytes before = read_file(path);
        std::vector<const char*> argv = {"corvid-tag-writer", c.command, path.c_str()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());

        int errors[2];
        ASSERT_EQ(::pipe(errors), 0);
        EXPECT_EQ(run_one_command(Arguments(argv), full, errors[1]), 1);
        ::close(errors[1]);
        EXPECT_EQ(drain(errors[0]), c.line);
        ::close(errors[0]);
        EXPECT_EQ(read_file(path) != before, c.changed);
    }
    ::close(full);
}

}  // namespace
}  // namespace tw
