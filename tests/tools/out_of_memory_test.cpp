// An allocation failure ends like any other fault: one line naming the file, exit status 2.
// Run on the program itself, because its main is what catches it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef __has_feature
#define __has_feature(feature) 0
#endif

namespace {

// The limit on address space that ends the run, and /proc/self/exe that finds the program, are
// Linux's.
#ifdef __linux__
namespace fs = std::filesystem;

// Far below what the first scenario below needs, far above what the program needs to start.
constexpr rlim_t kAddressSpace = 96 << 20;

int runLimited(const fs::path& program, const fs::path& scenario, const fs::path& errors,
               rlim_t addressSpace) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
        ::dup2(::open("/dev/null", O_WRONLY), 1);
        ::dup2(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        ::execl(program.c_str(), "tarvello-sim", "--quiet", scenario.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string contents(const fs::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class OutOfMemory : public ::testing::Test {
  protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
        GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
        if (!fs::exists(program_)) GTEST_SKIP() << "no " << program_;
        fs::create_directories(directory_);
    }
    void TearDown() override {
        fs::remove_all(directory_);
    }

    const fs::path program_ = fs::read_symlink("/proc/self/exe").parent_path() / "tarvello-sim";
    const fs::path directory_ =
        fs::temp_directory_path() / ("tarvello-oom-" + std::to_string(::getpid()));
    const fs::path scenario_ = directory_ / "s.json";
    const fs::path errors_ = directory_ / "err.txt";
};

TEST_F(OutOfMemory, EndsWithOneLineNamingTheFile) {
    {
        std::ofstream file(scenario_);
        file << R"({"apps": [{"pid": 431, "windows": [{})";
        for (int i = 1; i < 49000; ++i) file << R"(, {"role": "AXWindow", "children": [{}]})";
        file << "]}]}";
    }
    EXPECT_EQ(runLimited(program_, scenario_, errors_, kAddressSpace), 2);
    EXPECT_EQ(contents(errors_), scenario_.string() + ": out of memory\n");
}

// Wherever memory runs out (reading, running, building the report, freeing a large document on
// the way out), the run ends with the line, never in std::terminate: a run whose report holds
// a thousand long entries, under address spaces from too small to enough.
TEST_F(OutOfMemory, EndsWithTheLineWhereverItRunsOut) {
    {
        std::ofstream file(scenario_);
        const std::string event = R"({"at": 0, "menu": ")" + std::string(4000, 'x') + R"("})";
        file << R"({"events": [)" << event;
        for (int i = 1; i < 1000; ++i) file << ", " << event;
        file << "]}";
    }
    bool ranOut = false;
    bool ran = false;
    for (rlim_t megabytes = 16; megabytes <= 48; megabytes += 2) {
        const int status = runLimited(program_, scenario_, errors_, megabytes << 20);
        SCOPED_TRACE(std::to_string(megabytes) + " MB: status " + std::to_string(status));
        if (status == 0) {
            ran = true;
            continue;
        }
        ranOut = true;
        EXPECT_EQ(status, 2);
        EXPECT_EQ(contents(errors_), scenario_.string() + ": out of memory\n");
    }
    EXPECT_TRUE(ranOut);
    EXPECT_TRUE(ran);
}
#endif

}  // namespace
