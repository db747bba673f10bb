#pragma once

#include <optional>
#include <span>
#include <string>

namespace tw {

// The usage text, printed for --help and -h.
std::string usage_text();

// "corvid-tag-writer <version>", printed for --version.
std::string version_line();

// What the build writes, as one JSON line (see version_report.h), printed
// for --version --json.
std::string version_json_line();

// The text to print on standard output, with its line feed, when the only
// argument is --help, -h or --version, or the arguments are exactly
// --version --json. Any other command line, including one of these words
// followed by more arguments, gives nothing and runs as a command: "--help
// x.mp3" is still an unsupported command.
std::optional<std::string> help_or_version(std::span<const char* const> argv);

}  // namespace tw
