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

// Far below what the scenario below needs, far above what the program needs to start.
constexpr rlim_t kAddressSpace = 96 << 20;

int runLimited(const fs::path& program, const fs::path& scenario, const fs::path& errors) {
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{kAddressSpace, kAddressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
        ::dup2(::open("/dev/null", O_WRONLY), 1);
        ::dup2(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        ::execl(program.c_str(), "tarvello-sim", scenario.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(OutOfMemory, EndsWithOneLineNamingTheFile) {
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
#endif
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "tarvello-sim";
    if (!fs::exists(program)) GTEST_SKIP() << "no " << program;
    const fs::path directory =
        fs::temp_directory_path() / ("tarvello-oom-" + std::to_string(::getpid()));
    fs::create_directories(directory);
    const fs::path scenario = directory / "s.json";
    {
        std::ofstream file(scenario);
        file << R"({"apps": [{"pid": 431, "windows": [{})";
        for (int i = 1; i < 49000; ++i) file << R"(, {"role": "AXWindow", "children": [{}]})";
        file << "]}]}";
    }
    const fs::path errors = directory / "err.txt";
    EXPECT_EQ(runLimited(program, scenario, errors), 2);
    std::ostringstream text;
    text << std::ifstream(errors).rdbuf();
    EXPECT_EQ(text.str(), scenario.string() + ": out of memory\n");
    fs::remove_all(directory);
}
#endif

}  // namespace
