#include "usage.h"

#include <string_view>

#include "version_report.h"

namespace tw {

// The synopsis lines are those of the manual page; tests/package/man_pages_test.py
// holds the two together.
std::string usage_text() {
    return "Usage:\n"
           "  corvid-tag-writer set-bpm track [bpm]\n"
           "  corvid-tag-writer set-rating track stars\n"
           "  corvid-tag-writer set-genre track [genre]\n"
           "  corvid-tag-writer set-tags track [keywords]\n"
           "  corvid-tag-writer get track\n"
           "  corvid-tag-writer batch [--jobs n]\n"
           "  corvid-tag-writer --help | -h | --version | --version --json\n"
           "\n"
           "Sets or clears one field of the tag of one audio file, in place, and prints\n"
           "what it wrote as one JSON line on standard output (exit status 0), or one\n"
           "error line on standard error (exit status 1, the file left as it was).\n"
           "\n"
           "  set-bpm     bpm: 1 to 4294967295, decimal digits with an optional leading +;\n"
           "              absent clears the BPM\n"
           "  set-rating  stars: 0 to 5, stored as stars x 51; 0 clears the rating\n"
           "  set-genre   genre: trimmed; absent or blank clears the genre\n"
           "  set-tags    keywords: split at , / ; and |, trimmed, joined with \"; \";\n"
           "              absent or blank clears the list\n"
           "  get         reads the four values back, opening the file read-only; the same\n"
           "              line, each value as the track holds it, null where it has none\n"
           "  batch       reads requests as JSON lines on standard input, such as\n"
           "              {\"command\":\"set-rating\",\"path\":\"/m/a.mp3\",\"value\":\"4\"}\n"
           "              ({\"path\":...,\"edits\":[{\"command\":...,\"value\":...},...]} saves\n"
           "              several edits of one track at once), and prints one line per\n"
           "              request, in order, each once its track is saved; n: tracks\n"
           "              edited at once (default: the number of cores)\n"
           "\n"
           "Arguments after the value are ignored. More: man corvid-tag-writer\n";
}

std::string version_line() { return std::string("corvid-tag-writer ") + CORVID_VERSION + "\n"; }

std::string version_json_line() { return version_report_json(CORVID_VERSION) + "\n"; }

std::optional<std::string> help_or_version(std::span<const char* const> argv) {
    if (argv.size() == 3 && argv[1] != nullptr && argv[2] != nullptr && std::string_view(argv[1]) == "--version" &&
        std::string_view(argv[2]) == "--json")
        return version_json_line();
    if (argv.size() != 2 || argv[1] == nullptr) return std::nullopt;
    const std::string_view word(argv[1]);
    if (word == "--help" || word == "-h") return usage_text();
    if (word == "--version") return version_line();
    return std::nullopt;
}

}  // namespace tw
