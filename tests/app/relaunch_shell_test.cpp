// Runs the relaunch command through the real /bin/sh, with /usr/bin/open swapped for a script
// that records the arguments it gets.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../main/program_fixture.h"
#include "platform/sim/bundle_control.h"
#include "platform/sim/process_control.h"
#include "platform/sim/world.h"

extern char** environ;

namespace tarvello {
namespace {

namespace fs = std::filesystem;

class RelaunchShell : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "tarvello-relaunch-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        fs::remove_all(dir);
        ProgramTest::TearDown();
    }

    // The /bin/sh arguments the program hands to its launcher for the flag.
    std::vector<std::string> relaunchArguments(bool justGranted) {
        world_.restart();
        sim::setBundlePath(bundlePath());
        start()->relaunch(justGranted);
        endProgramInstance();
        return sim::launches().at(0).arguments;
    }

    // A bundle path that a shell would split, expand and run if it ever read it as code.
    std::string bundlePath() const {
        const std::string marker = (dir / "expanded").string();
        return (dir /
                ("My Apps; It's \"here\" $(touch " + marker + ") `touch " + marker + "` & *.app"))
            .string();
    }

    // Writes a recorder and starts /bin/sh with the command aimed at it; returns the pid.
    pid_t spawnShell(std::vector<std::string> arguments, const std::string& name) {
        const fs::path recorder = dir / (name + ".sh");
        std::ofstream(recorder) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                << (dir / (name + ".out")).string() << "'\n";
        fs::permissions(recorder, fs::perms::owner_all);
        std::string& command = arguments.at(1);
        command.replace(command.find("/usr/bin/open"), 13, recorder.string());

        std::vector<std::string> argv{"/bin/sh"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> raw;
        for (auto& argument : argv) raw.push_back(argument.data());
        raw.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, raw.data(), environ), 0);
        return pid;
    }

    std::vector<std::string> recorded(const std::string& name) const {
        std::ifstream in(dir / (name + ".out"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path dir;
};

TEST_F(RelaunchShell, ThePathArrivesAsOneUnexpandedWordAndTheFlagSplitsIntoWords) {
    const auto granted = relaunchArguments(true);
    const auto restart = relaunchArguments(false);
    auto twoWords = granted;
    twoWords.at(3) = "--just-granted --debug";

    // The command sleeps a second, so the three shells run side by side.
    std::vector<pid_t> shells{spawnShell(granted, "granted"), spawnShell(restart, "restart"),
                              spawnShell(twoWords, "two")};
    for (pid_t pid : shells) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string path = bundlePath();
    EXPECT_EQ(recorded("granted"), (std::vector<std::string>{path, "--args", "--just-granted"}));
    EXPECT_EQ(recorded("restart"), (std::vector<std::string>{path, "--args"}));
    EXPECT_EQ(recorded("two"),
              (std::vector<std::string>{path, "--args", "--just-granted", "--debug"}));
    EXPECT_FALSE(fs::exists(dir / "expanded"));
}

}  // namespace
}  // namespace tarvello
