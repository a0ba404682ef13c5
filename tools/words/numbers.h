#pragma once

// Numbers as the timeline, the report and the messages show them.

#include <cstddef>
#include <string>

namespace tarvello::simtool {

// The shortest form that reads back as the same number: 0, 0.05, 12.5, 0.9989999999999999.
std::string decimal(double value);
// A count with its noun, singular for one: "1 request", "2 requests".
std::string counted(std::size_t count, const std::string& noun);
// A time rounded to the millisecond, with all three decimals: "2.050".
std::string milliseconds(double seconds);
// A time rounded to the millisecond, as a number for the report.
double roundedTime(double seconds);

}  // namespace tarvello::simtool
