#pragma once

// Numbers as the timeline, the report and the messages show them.

#include <cstddef>
#include <string>
#include <vector>

namespace tarvello::simtool {

// The shortest form that reads back as the same number: 0, 0.05, 12.5, 0.9989999999999999.
std::string decimal(double value);
// A count with its noun, singular for one: "1 request", "2 requests".
std::string counted(std::size_t count, const std::string& noun);
// A time rounded to the millisecond, with all three decimals: "2.050".
std::string milliseconds(double seconds);
// A time rounded to the millisecond, as a number for the report.
double roundedTime(double seconds);
// The line broken at spaces into pieces of at most `width` characters where it can be; each
// piece keeps the line's indent, and every one after the first is indented two more spaces.
std::vector<std::string> wrapped(const std::string& line, std::size_t width);
// `head` and the items after it, joined by ", " and broken between items only where the line
// passes `width` characters, so that each item shows as written; every piece after the first
// begins with two spaces.
std::vector<std::string> listWrapped(const std::string& head, const std::vector<std::string>& items,
                                     std::size_t width);
// The text with control characters and bytes that are not UTF-8 written as escapes (\n, \t,
// \x1b), so a name from a file can neither break a line nor reach the terminal as a command.
std::string printable(const std::string& text);
// An accessibility result with its name, as the timeline shows it: "-25204 cannot complete".
std::string errorCode(int code);
// A command line as a shell would take it, each word quoted where it needs it.
std::string shellLine(const std::string& executable, const std::vector<std::string>& arguments);

}  // namespace tarvello::simtool
