#pragma once

// tarvello-sim's command line: tarvello-sim [options] [SCENARIO.json] [-- PROGRAM-ARGUMENTS...]

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::simtool {

struct CommandLine {
    std::optional<std::string> scenario;  // a file, "-" for standard input; none: the tour
    std::optional<std::string> report;    // a file, "-" for standard output
    bool quiet = false;
    bool help = false;
    std::optional<std::string> explain;  // a file to explain instead of a run, "-" for stdin
    bool json = false;                   // the explanation as JSON
    std::vector<std::string> programArguments;
};

struct ParsedCommandLine {
    CommandLine commandLine;
    std::string error;  // a usage error, empty when the line is sound
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The whole program: 0 after a run, 2 for a usage error or a scenario that cannot run (with
// one line on `err`: "FILE: JSON.PATH: what is wrong"), 1 when the report cannot be written.
int simulatorMain(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace tarvello::simtool
