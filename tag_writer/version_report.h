#pragma once

#include <string>
#include <string_view>

namespace tw {

// What this build writes, for an integrator, as one compact JSON object
// (without the line feed): the program's name and `version`, the owner its
// POPM frames carry (a build setting), the commands it takes, and every
// extension with the container it is read as and the road each command
// takes for it.
std::string version_report_json(std::string_view version);

}  // namespace tw
