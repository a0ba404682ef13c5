// What a started process inherits on the Mac. The simulated desktop starts no real process, so
// this promise is the Mac layer's alone; it runs in the contract app beside the shared cases.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "contract_support.h"
#include "platform/process.h"

namespace tarvello::contract {
namespace {

pid_t pidIn(const std::string& path) {
    std::ifstream file(path);
    pid_t pid = 0;
    file >> pid;
    return pid;
}

bool gone(pid_t pid) {
    return kill(pid, 0) == -1 && errno == ESRCH;
}

// The app ignores SIGTERM for its quit handler; a thread may block it. A child that kept
// either could not be ended by SIGTERM, and a zombie would still answer kill(pid, 0).
TEST(LaunchedProcess, EndsOnSIGTERMThoughThisProcessIgnoresAndBlocksItAndIsCollected) {
    const std::string pidFile =
        "/tmp/tarvello-contract-launch-" + std::to_string(getpid()) + ".pid";
    std::remove(pidFile.c_str());
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGTERM, &ignore, &before);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, &term, &mask);
    const bool started = platform::launchProcess(
        "/bin/sh", {"-c", "echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\" && exec /bin/sleep 30",
                    pidFile});
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    sigaction(SIGTERM, &before, nullptr);
    ASSERT_TRUE(started);

    ASSERT_TRUE(runMainUntil([&] { return pidIn(pidFile) > 0; }, 10.0)) << "no pid written";
    const pid_t child = pidIn(pidFile);
    std::remove(pidFile.c_str());
    ASSERT_EQ(kill(child, SIGTERM), 0);
    const bool ended = runMainUntil([&] { return gone(child); }, 10.0);
    if (!ended) kill(child, SIGKILL);
    EXPECT_TRUE(ended) << "the child outlived SIGTERM, or was never collected";
}

TEST(LaunchedProcess, AnArgumentWithANulIsRefused) {
    EXPECT_FALSE(platform::launchProcess("/usr/bin/true", {std::string("a\0b", 3)}));
    EXPECT_FALSE(platform::launchProcess("", {}));
}

}  // namespace
}  // namespace tarvello::contract
