#pragma once

// Text from a file, shown so that it can neither break a line nor reach the terminal or a shell
// as a command.

#include <string>
#include <vector>

namespace tarvello::simtool {

// The text with control characters and bytes that are not UTF-8 written as escapes (\n, \t,
// \x1b), so a name from a file can neither break a line nor reach the terminal as a command.
std::string printable(const std::string& text);
// A command line as a shell would take it, each word quoted where it needs it.
std::string shellLine(const std::string& executable, const std::vector<std::string>& arguments);
// Text in the typographic quotes the timeline uses for what the user reads on screen.
std::string onScreen(const std::string& text);

}  // namespace tarvello::simtool
