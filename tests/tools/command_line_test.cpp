// tarvello-sim's command line: options, program arguments after --, the report's destinations
// and usage errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "command/command_line.h"
#include "command/report_file.h"

namespace tarvello::simtool {
namespace {

// Calls the simulator's entry point inside the test process and compares its exit status, its two
// output texts and the files it leaves on disk. String streams stand in for the standard streams
// where that is enough; where the behaviour depends on a real descriptor, a test puts its own file
// or pipe at that number with dup2 and restores the old one before it checks anything. The
// expected statuses follow one scheme: 0 for success, 1 for output lost while writing, 2 for a
// request refused. Checks that need an ordinary user fork when run as root, because the test
// process could not take its rights back.
struct Output {
    int status = 0;
    std::string out;
    std::string err;
};

// `input` is what a scenario named "-" reads, so these calls never touch descriptor 0. Without it
// the stream is empty.
Output simulate(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = simulatorMain(arguments, in, out, err);
    return {status, out.str(), err.str()};
}

// A scenario read from the real standard input, which is `file` for the call.
Output simulateFromStdin(const std::vector<std::string>& arguments, const std::string& file) {
    // dup2 closes whatever held descriptor 0, so a duplicate is kept to put back after the call.
    const int saved = ::dup(STDIN_FILENO);
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    ::dup2(descriptor, STDIN_FILENO);
    ::close(descriptor);
    std::ostringstream out;
    std::ostringstream err;
    // std::cin itself is passed because it draws on descriptor 0, which is now the file; a string
    // stream would have no file behind it to recognise.
    const int status = simulatorMain(arguments, std::cin, out, err);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    // std::cin is shared by the whole process. End-of-file or failure bits left by this run would
    // make the next read from it fail at once.
    std::cin.clear();
    return {status, out.str(), err.str()};
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh directory for one test, removed with everything in it.
struct Scratch {
    std::filesystem::path path;
    // The test's name separates tests within one process, and the process id separates test
    // processes running at the same time.
    explicit Scratch(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("tarvello-sim-" + name + "-" + std::to_string(::getpid()))) {
        // A run that was killed may have left a directory under the same process id; its files
        // would upset tests that count entries or expect a file to be absent.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // This also runs when an ASSERT returns early. remove_all deletes symbolic links themselves
    // and does not follow them.
    ~Scratch() { std::filesystem::remove_all(path); }
    // The unnamed stream is destroyed at the end of its statement, so the text is on file before
    // the path is returned. Calling it again with the same name truncates the file and starts it
    // afresh.
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(path / name) << text;
        return (path / name).string();
    }
};

// A short scenario with one application, pid 812. A report whose "observed" is [812] therefore
// shows that the run took place and that the report arrived complete enough to parse.
const std::string kPreview =
    R"({"permission": true, "apps": [{"pid": 812, "name": "Preview"}], "until": 1})";

TEST(CommandLine, UsageErrorsExitWithStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // A word that looks like an option is not taken as a file name: in "--report --quiet s.json"
    // the complaint is about --quiet, not a report written to a file of that name. The last case
    // shows that the options which do not go with --explain are named together in one message.
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"a.json", "b.json"}, "more than one scenario: a.json and b.json"},
        {{"--report"}, "--report needs a file name or -"},
        {{"--report", "a.json", "--report", "b.json"}, "--report given twice"},
        {{"--report", "--quiet", "s.json"},
         "--report needs a file name or -, not --quiet (a file of that name: ./--quiet)"},
        {{"--quiet", "--quiet"}, "--quiet given twice"},
        {{"--json", "s.json"}, "--json goes with --explain"},
        {{"--explain"}, "--explain needs a file name or -"},
        {{"--explain", "a.json", "--explain", "b.json"}, "--explain given twice"},
        {{"--explain", "a.json", "b.json"}, "--explain takes one file: a.json and b.json"},
        {{"--explain", "a.json", "--", "--debug"},
         "--explain runs no scenario: leave out -- and what follows it"},
        {{"--report", "r.json", "--explain", "a.json", "--quiet"},
         "--explain runs no scenario: leave out --report, --quiet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const Output output = simulate(c.arguments);
        EXPECT_EQ(output.status, 2);
        // The whole text is compared, so a usage error is exactly one line, and nothing may reach
        // standard output.
        EXPECT_EQ(output.err, "tarvello-sim: " + c.message + " (tarvello-sim --help shows how)\n");
        EXPECT_EQ(output.out, "");
    }
}

// In the first order --json comes straight after --explain, so --explain cannot simply take the
// next word as its value. The file is the one word that is no option, wherever it stands, and it
// counts as the file to explain, not as a scenario.
TEST(CommandLine, OptionsComeInAnyOrder) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--explain", "--json", "c.json"},
             {"--json", "c.json", "--explain"},
             {"c.json", "--explain", "--json"},
         }) {
        const ParsedCommandLine parsed = parseCommandLine(arguments);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.commandLine.explain, "c.json");
        EXPECT_TRUE(parsed.commandLine.json);
        EXPECT_FALSE(parsed.commandLine.scenario);
    }
}

// The counterpart of the usage error for "--report --quiet": with its directory the name is
// accepted, and it must not switch quiet on as well.
TEST(CommandLine, AFileNamedLikeAnOptionIsWrittenWithItsDirectory) {
    const ParsedCommandLine parsed = parseCommandLine({"--report", "./--quiet", "-"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.commandLine.report, "./--quiet");
    EXPECT_FALSE(parsed.commandLine.quiet);
}

// Writes straight to a descriptor, as standard output does.
class DescriptorBuffer : public std::streambuf {
  public:
    // The descriptor is borrowed: the caller closes it. No buffer area is set up, so each write
    // reaches the system at once and a failure shows in the stream straight away.
    explicit DescriptorBuffer(int descriptor) : descriptor_(descriptor) {}

  protected:
    // Returning eof is how a stream buffer reports failure; the ostream then sets its badbit.
    int_type overflow(int_type c) override {
        const char byte = traits_type::to_char_type(c);
        return ::write(descriptor_, &byte, 1) == 1 ? c : traits_type::eof();
    }
    // A count below `size` makes the ostream set badbit. write's -1 becomes 0 because the result
    // is a number of characters written.
    std::streamsize xsputn(const char* text, std::streamsize size) override {
        const ssize_t wrote = ::write(descriptor_, text, static_cast<std::size_t>(size));
        return wrote < 0 ? 0 : wrote;
    }

  private:
    int descriptor_;
};

// A run whose standard output is a pipe that nobody reads any more.
Output simulateIntoClosedPipe(const std::vector<std::string>& arguments) {
    int ends[2];
    // -1 is none of the statuses the tests expect, so a failed setup cannot pass for a result.
    if (::pipe(ends) != 0) return {-1, "", "no pipe"};
    ::close(ends[0]);
    // With the reading end closed, a write raises SIGPIPE, whose default action ends the process.
    // The tests can only go on to see EPIPE, "Broken pipe", if that signal is ignored or blocked
    // by then.
    DescriptorBuffer buffer(ends[1]);
    std::ostream closed(&buffer);
    std::istringstream in(kPreview);
    std::ostringstream err;
    const int status = simulatorMain(arguments, in, closed, err);
    ::close(ends[1]);
    return {status, "", err.str()};
}

TEST(CommandLine, AClosedPipeOnTheTimelineKeepsTheReport) {
    const Scratch scratch("pipe");
    const std::string report = (scratch.path / "report.json").string();
    // A reader that stops reading the timeline is no failure, so the status is 0. A full disk or a
    // closed descriptor in the same place gives 1, as a later test checks.
    EXPECT_EQ(simulateIntoClosedPipe({"--report", report, "-"}).status, 0);
    EXPECT_EQ(nlohmann::json::parse(contents(report))["observed"], nlohmann::json::array({812}));
}

// The reader is gone before the report: the run says so and does not end as a success.
TEST(CommandLine, AReportToAClosedPipeIsAFailure) {
    // --quiet keeps the timeline out, so the report is what meets the closed pipe.
    const Output output = simulateIntoClosedPipe({"--quiet", "--report", "-", "-"});
    EXPECT_EQ(output.status, 1);
    EXPECT_EQ(output.err, "-: the report cannot be written to standard output: Broken pipe\n");
}

// Standard output is a file, and the report is sent there under another of its names: the
// report follows the timeline instead of replacing it.
TEST(CommandLine, AReportToStandardOutputsFileUnderAnyNameFollowsTheTimeline) {
    const Scratch scratch("stdout");
    const std::string output = (scratch.path / "out.txt").string();
    const std::string link = (scratch.path / "link").string();
    std::filesystem::create_symlink(output, link);
    for (const std::string& name : {std::string("/dev/fd/1"), output, link}) {
        // Creates the file or empties it, so each name starts from nothing; the open below has no
        // O_CREAT and relies on the file being there.
        std::ofstream(output).close();
        // Text still buffered in std::cout belongs to the real standard output and would otherwise
        // land in the file.
        std::cout.flush();
        const int saved = ::dup(STDOUT_FILENO);
        const int descriptor = ::open(output.c_str(), O_WRONLY);
        ::dup2(descriptor, STDOUT_FILENO);
        ::close(descriptor);
        std::istringstream in(kPreview);
        std::ostringstream err;
        const int status = simulatorMain({"--report", name, "-"}, in, std::cout, err);
        // Must come before the old descriptor is put back, or the end of the output would go to
        // the real standard output and be missing from the file.
        std::cout.flush();
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        EXPECT_EQ(status, 0) << name << ": " << err.str();
        const std::string text = contents(output);
        // rfind with position 0 tests only the start of the text: the timeline's first line is
        // still there, so the report did not overwrite it.
        EXPECT_EQ(text.rfind("Tarvello on the simulated desktop", 0), 0u) << name;
        // The match is the newline that ends the timeline and a line holding only the report's
        // opening brace. Parsing from that newline works because JSON allows leading white space.
        const std::size_t report = text.find("\n{\n");
        ASSERT_NE(report, std::string::npos) << name;
        EXPECT_EQ(nlohmann::json::parse(text.substr(report))["observed"],
                  nlohmann::json::array({812}))
            << name;
    }
}

TEST(CommandLine, ReportToDevStdoutIsStandardOutput) {
    // Here `out` is a string stream, and the report turns up in it: /dev/stdout means the stream
    // handed to simulatorMain, not descriptor 1 of the test process.
    const Output output = simulate({"--quiet", "--report", "/dev/stdout", "-"}, kPreview);
    EXPECT_EQ(output.status, 0);
    EXPECT_EQ(nlohmann::json::parse(output.out)["observed"], nlohmann::json::array({812}));
}

TEST(CommandLine, ArgumentsAfterTheDoubleHyphenGoToTheFirstInstance) {
    // Before the double hyphen, --debug would be an unknown option and --report would lack its
    // file name. After it both are passed on untouched, and `report` stays unset.
    const ParsedCommandLine parsed =
        parseCommandLine({"--quiet", "s.json", "--", "--debug", "--report"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.commandLine.scenario, "s.json");
    EXPECT_TRUE(parsed.commandLine.quiet);
    EXPECT_FALSE(parsed.commandLine.report);
    EXPECT_EQ(parsed.commandLine.programArguments,
              (std::vector<std::string>{"--debug", "--report"}));

    const Output output = simulate({"-", "--", "--debug"}, kPreview);
    EXPECT_EQ(output.status, 0);
    EXPECT_NE(output.out.find("    0.000  Tarvello starts (instance 1) with --debug\n"),
              std::string::npos);
    EXPECT_NE(output.out.find("    0.000  Tarvello prints: attach Preview (812): true\n"),
              std::string::npos)
        << output.out;
}

// Program arguments need not be UTF-8; the report shows what it cannot encode as U+FFFD.
TEST(CommandLine, ArgumentsThatAreNotUtf8StillGiveAReport) {
    // The byte E9 opens a three-byte sequence in UTF-8 and nothing follows it, so it is invalid
    // and becomes one U+FFFD. nlohmann::json's dump throws on such text by default, so it cannot
    // be handed over as it is.
    const Output output = simulate({"--quiet", "--report", "-", "-", "--", "caf\xe9"}, kPreview);
    EXPECT_EQ(output.status, 0);
    const auto report = nlohmann::json::parse(output.out);
    EXPECT_EQ(report["instances"][0]["arguments"], nlohmann::json::array({"caf\uFFFD"}));
}

TEST(CommandLine, AQuietRunWritesOnlyTheReport) {
    const Output output = simulate({"--quiet", "--report", "-", "-"}, kPreview);
    EXPECT_EQ(output.status, 0);
    const auto report = nlohmann::json::parse(output.out);
    EXPECT_EQ(report["observed"], nlohmann::json::array({812}));
    // Parsing and dumping again must give the same bytes: two-space indentation, one final newline
    // and nothing before or after the report.
    EXPECT_EQ(output.out, report.dump(2) + "\n");
}

TEST(CommandLine, TheReportGoesToTheNamedFile) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tarvello-sim-report-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(file);
    const Output output = simulate({"--report", file.string(), "-"}, kPreview);
    EXPECT_EQ(output.status, 0);
    std::ifstream written(file);
    EXPECT_EQ(nlohmann::json::parse(written)["instances"].size(), 1u);
    // Sending the report to a file does not silence the timeline; only --quiet does.
    EXPECT_NE(output.out.find("end of the run"), std::string::npos);
    std::filesystem::remove(file);

    // A report that cannot be written is found before the run.
    const Scratch scratch("unwritable");
    // Opening a FIFO for writing normally blocks until a reader comes, so a check that merely
    // tried to open it could hang here.
    const std::string fifo = (scratch.path / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dangling = (scratch.path / "dangling.json").string();
    std::filesystem::create_symlink(scratch.path / "missing.json", dangling);
    const std::vector<std::pair<std::string, std::string>> unwritable = {
        {"/no/such/dir/report.json", "cannot be written: No such file or directory"},
        {scratch.path.string(), "cannot be written: Is a directory"},
        {fifo, "is not a regular file"},
        {dangling, "is a symbolic link to a file that is not there"},
    };
    for (const auto& [target, why] : unwritable) {
        const Output refused = simulate({"--report", target, "-"}, kPreview);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, target + ": " + why + "\n");
        EXPECT_EQ(refused.out, "") << "nothing may run";
    }
    // Opening a dangling link with O_CREAT creates the file it points to, so this shows that the
    // check left nothing behind.
    EXPECT_FALSE(std::filesystem::exists(scratch.path / "missing.json"));
}

// The report replaces the old file only when complete, keeping its mode and any link to it.
TEST(CommandLine, TheReportReplacesTheOldFileWhole) {
    const Scratch scratch("replace");
    const std::string old = scratch.file("old.json", "an old report");
    ::chmod(old.c_str(), 0640);
    // The report is addressed through the link, so the file to replace is the link's target;
    // renaming a new file onto the link's own name would destroy the link.
    const std::string link = (scratch.path / "link.json").string();
    std::filesystem::create_symlink(old, link);
    EXPECT_EQ(simulate({"--quiet", "--report", link, "-"}, kPreview).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(nlohmann::json::parse(contents(old))["observed"], nlohmann::json::array({812}));
    struct stat status {};
    ::stat(old.c_str(), &status);
    // The mask drops the file type bits. 0640 differs from the 0644 a new file gets under the
    // common umask 022, so a mode that was not carried over would show.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path),
                            std::filesystem::directory_iterator()),
              2)
        << "no temporary file is left behind";

    // A device takes the report in place, and its failure gives the system's reason.
#ifdef __linux__
    // Only Linux has a device that refuses every write.
    const Output full = simulate({"--quiet", "--report", "/dev/full", "-"}, kPreview);
    // /dev/full can be opened and refuses only the write, so the check before the run passes and
    // the status is 1 instead of 2.
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "/dev/full: cannot be written: No space left on device\n");
#endif
    EXPECT_EQ(simulate({"--quiet", "--report", "/dev/null", "-"}, kPreview).status, 0);
}

// A device's directory takes no file from an ordinary user, nor needs to: the report is
// written to the device itself. Run as root, the check runs in a child that gives it up.
TEST(CommandLine, AnyUserMayReportToADevice) {
    if (::geteuid() != 0) {
        EXPECT_EQ(reportTargetFault("/dev/null", std::nullopt, false), "");
        return;
    }
    // Giving up root cannot be undone, so it is done in a child and the test process keeps its
    // rights for the tests that follow.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is no longer root, setgid would be refused. The
        // child leaves through _exit so that it does not run the test program's exit handlers or
        // flush its copied buffers.
        const bool ordinary = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(ordinary && reportTargetFault("/dev/null", std::nullopt, false).empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Whatever names it, the scenario's own file is refused as the report before anything runs.
TEST(CommandLine, TheReportNeverReplacesTheScenario) {
    const Scratch scratch("input");
    const std::string scenario = scratch.file("s.json", kPreview);
    const std::string link = (scratch.path / "link.json").string();
    std::filesystem::create_symlink(scenario, link);
    // For a directory X this spells X/./../X/s.json: the same file under different text, which a
    // comparison of strings would miss.
    const std::string respelt =
        (scratch.path / "." / ".." / scratch.path.filename() / "s.json").string();
    for (const std::string& target : {scenario, link, respelt}) {
        SCOPED_TRACE(target);
        const Output refused = simulate({"--report", target, scenario});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, target + ": is the scenario itself: the report would replace it\n");
        EXPECT_EQ(refused.out, "");
    }
    // The scenario is given only as "-", so nothing but descriptor 0 itself can show that it is
    // the file the link leads to.
    const Output piped = simulateFromStdin({"-", "--report", link}, scenario);
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.err, link + ": is the scenario itself: the report would replace it\n");
    EXPECT_EQ(contents(scenario), kPreview);
}

// A descriptor number this process has not opened, from `from` up.
int unusedDescriptor(int from) {
    while (::fcntl(from, F_GETFL) >= 0) ++from;
    // fcntl fails on a number that is not open, which ends the search. The number is not reserved,
    // and a later open may take it.
    return from;
}

// A descriptor the shell opened (`2>>log.txt`, `3>>log.txt`) takes the report as it was opened,
// appending, under every name of it; the file is never replaced.
TEST(CommandLine, AReportToADescriptorIsWrittenThroughIt) {
    const Scratch scratch("descriptor");
    const std::string log = scratch.file("log.txt", "earlier lines\n");
    // New descriptors get the lowest free number, so searching from 20 up keeps this one clear of
    // the files opened during the runs.
    const int free = unusedDescriptor(20);
    const std::string number = std::to_string(free);
    const std::string link = (scratch.path / "link").string();
    std::filesystem::create_symlink("/dev/fd/" + number, link);
    std::vector<std::pair<std::string, int>> names = {
        {"/dev/stderr", STDERR_FILENO}, {"/dev/fd/" + number, free}, {link, free}};
#ifdef __linux__
    names.push_back({"/proc/self/fd/" + number, free});
#endif
    for (const auto& [name, descriptor] : names) {
        SCOPED_TRACE(name);
        // Rewrites the log to its single line, so the report of the previous name is gone.
        scratch.file("log.txt", "earlier lines\n");
        const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
        // For the number that is not open, dup returns -1; the restoring step below then closes
        // the descriptor, as there is nothing to put back.
        const int saved = ::dup(descriptor);
        ::dup2(appending, descriptor);
        ::close(appending);
        const Output output = simulate({"--quiet", "--report", name, "-"}, kPreview);
        if (saved >= 0) {
            ::dup2(saved, descriptor);
            ::close(saved);
        } else {
            ::close(descriptor);
        }
        EXPECT_EQ(output.status, 0) << output.err;
        const std::string text = contents(log);
        ASSERT_TRUE(text.starts_with("earlier lines\n{")) << text;
        // "earlier lines\n" is 14 characters long, so the report starts at index 14.
        EXPECT_EQ(nlohmann::json::parse(text.substr(14))["observed"], nlohmann::json::array({812}));
    }

    // One that cannot take it is refused before the run.
    const int reading = ::open(log.c_str(), O_RDONLY);
    ::dup2(reading, free);
    ::close(reading);
    // `free` is open again by now, so the search passes over it and yields a higher number: with
    // 20 in use, 21 or above.
    const std::string closed = std::to_string(unusedDescriptor(free));
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"/dev/fd/" + number, "descriptor " + number + " is open for reading only"},
        {"/dev/fd/" + closed, "descriptor " + closed + " is not open"},
    };
    for (const auto& [name, why] : refused) {
        const Output output = simulate({"--report", name, "-"}, kPreview);
        EXPECT_EQ(output.status, 2);
        EXPECT_EQ(output.err, name + ": " + why + "\n");
        EXPECT_EQ(output.out, "");
    }
    ::close(free);
}

// The temporary name beside the report is cut to fit where the report's own name would not
// leave it room.
TEST(CommandLine, AReportMayHaveTheLongestNameItsFolderTakes) {
    const Scratch scratch("long");
    // 255 bytes is the longest file name common file systems take, so a temporary name that only
    // added to the report's own would be refused.
    for (const std::size_t length : {233u, 255u}) {
        const std::string report = (scratch.path / std::string(length, 'r')).string();
        // The words are only labels for the trace. The first pass finds no file and creates the
        // report; the second finds that report and replaces it.
        for (const char* state : {"new", "replaced"}) {
            SCOPED_TRACE(std::to_string(length) + " " + state);
            const Output output = simulate({"--quiet", "--report", report, "-"}, kPreview);
            EXPECT_EQ(output.status, 0) << output.err;
            EXPECT_EQ(nlohmann::json::parse(contents(report))["observed"],
                      nlohmann::json::array({812}));
        }
    }
}

// A file anyone may write, in a folder that takes no new file: the folder is what refuses.
// Run as root, the check runs in a child that gives root up.
TEST(CommandLine, AReportItsFolderWillNotReplaceNamesTheFolder) {
    const Scratch scratch("readonly");
    const auto folder = scratch.path / "ro";
    std::filesystem::create_directory(folder);
    const std::string report = (folder / "r.json").string();
    std::ofstream(report) << "an old report";
    ::chmod(report.c_str(), 0666);
    ::chmod(scratch.path.c_str(), 0755);
    // The message gives the folder's resolved path, which differs from the path used here when the
    // temporary directory is itself reached through a link.
    const std::string expected = report + ": cannot be written: its folder " +
                                 std::filesystem::canonical(folder).string() +
                                 " takes no new file (Permission denied)";
    // The child's memory is its own after fork, so the fault text comes back through this pipe.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::chmod(folder.c_str(), 0555);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // Root is not held back by permission bits and would find the folder writable. The group
        // is again given up before the user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
        const std::string fault = reportTargetFault(report, std::nullopt, false);
        const bool sent =
            ::write(ends[1], fault.data(), fault.size()) == static_cast<ssize_t>(fault.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    std::string fault;
    char piece[256];
    // Reading ends when no writing end is open any more, which is why the parent closes its own
    // copy first; otherwise this would wait for ever. A text longer than 256 bytes arrives in
    // several pieces.
    for (ssize_t got; (got = ::read(ends[0], piece, sizeof piece)) > 0;) fault.append(piece, got);
    ::close(ends[0]);
    int status = 0;
    // After a failed fork `child` is -1, which waitpid would take to mean any child, so it is
    // tested first.
    const bool waited = child > 0 && ::waitpid(child, &status, 0) == child;
    ::chmod(folder.c_str(), 0755);
    // The folder's mode is restored before this first check that can leave the test, because an
    // ordinary user could not otherwise delete the file in it when `scratch` is destroyed.
    ASSERT_TRUE(waited);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(fault, expected);
}

// Standard input that a stream would read as empty is named with the reason; /dev/stdin that
// is no file points to -.
TEST(CommandLine, StandardInputThatCannotBeReadIsNamed) {
    const Scratch scratch("stdin");
    const std::string file = scratch.file("s.json", kPreview);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[1]);
    struct Case {
        const char* name;
        int descriptor;  // becomes descriptor 0; -1 closes it
        std::vector<std::string> arguments;
        std::string message;
    };
    // The descriptors are opened while the list is built, and each is closed by its own pass of
    // the loop. One open for writing only gives the same reason as a closed one, since read fails
    // with EBADF on both.
    const std::vector<Case> cases = {
        {"a directory",
         ::open(scratch.path.c_str(), O_RDONLY),
         {"-"},
         "<stdin>: cannot be read: Is a directory\n"},
        {"closed", -1, {"--explain", "-"}, "<stdin>: cannot be read: Bad file descriptor\n"},
        {"open for writing",
         ::open(file.c_str(), O_WRONLY),
         {"-"},
         "<stdin>: cannot be read: Bad file descriptor\n"},
        {"a pipe by name",
         ends[0],
         {"/dev/stdin"},
         "/dev/stdin: not a regular file: standard input is read with -\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int saved = ::dup(STDIN_FILENO);
        if (c.descriptor < 0) {
            ::close(STDIN_FILENO);
        } else {
            ::dup2(c.descriptor, STDIN_FILENO);
            ::close(c.descriptor);
        }
        std::ostringstream out;
        std::ostringstream err;
        // The real std::cin is passed because the fault lies in descriptor 0, which a string
        // stream would hide.
        const int status = simulatorMain(c.arguments, std::cin, out, err);
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        // Clears whatever state the unreadable input left, so that later tests can use std::cin
        // again.
        std::cin.clear();
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err.str(), c.message);
        EXPECT_EQ(out.str(), "");
    }
}

// What goes to standard output is the command's product: lost to a full disk or a closed
// descriptor, it ends in failure with the reason, as the report does.
TEST(CommandLine, ATimelineOrExplanationThatCannotBeWrittenFails) {
    const int closed = unusedDescriptor(20);
    struct Case {
        std::vector<std::string> arguments;
        const char* device;  // the output's file, none for a closed descriptor
        std::string message;
    };
    std::vector<Case> cases = {
        {{"-"},
         nullptr,
         "-: the timeline cannot be written to standard output: Bad file "
         "descriptor\n"},
        {{"--explain", "-", "--json"},
         nullptr,
         "-: the explanation cannot be written to "
         "standard output: Bad file descriptor\n"},
    };
#ifdef __linux__
    cases.push_back({{"-"},
                     "/dev/full",
                     "-: the timeline cannot be written to standard output: "
                     "No space left on device\n"});
    cases.push_back({{"--explain", "-"},
                     "/dev/full",
                     "-: the explanation cannot be written to "
                     "standard output: No space left on "
                     "device\n"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + (c.device ? c.device : "closed"));
        // A number that is not open makes each write fail with EBADF, while /dev/full opens
        // normally and fails with ENOSPC.
        const int descriptor = c.device ? ::open(c.device, O_WRONLY) : closed;
        DescriptorBuffer buffer(descriptor);
        std::ostream product(&buffer);
        std::istringstream in(kPreview);
        std::ostringstream err;
        EXPECT_EQ(simulatorMain(c.arguments, in, product, err), 1);
        EXPECT_EQ(err.str(), c.message);
        // Only a descriptor opened in this pass is closed; `closed` was never open.
        if (c.device) ::close(descriptor);
    }
}

TEST(CommandLine, WithoutAScenarioItPlaysTheTour) {
    const Output output = simulate({});
    EXPECT_EQ(output.status, 0);
    EXPECT_TRUE(output.out.starts_with("Tarvello on the simulated desktop: tour.json"));
    // Times are padded to nine columns, so 0.000 has four spaces before it and 12.050 has three.
    // The second instance starts within the same call: a relaunch is part of one run.
    for (const char* line : {
             "    0.000  the system shows its accessibility permission prompt\n",
             "    0.000  the help window opens:\n",
             "    7.000  Tarvello starts (instance 2) with --just-granted\n",
             "   12.050  Tarvello scrolls a dialog of TextEdit (431) to the right edge: "
             "textedit-save-bar 0 → 1\n",
         }) {
        EXPECT_NE(output.out.find(line), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tarvello::simtool
