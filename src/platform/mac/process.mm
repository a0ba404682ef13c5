#include "platform/process.h"

#import <AppKit/AppKit.h>

#include <crt_externs.h>
#include <dispatch/dispatch.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/mac/ns_string.h"

namespace tarvello::platform {

namespace {

// The spawn settings, undone when they go.
class SpawnSettings {
  public:
    SpawnSettings() {
        attributesReady_ = posix_spawnattr_init(&attributes_) == 0;
        actionsReady_ = posix_spawn_file_actions_init(&actions_) == 0;
    }
    ~SpawnSettings() {
        if (attributesReady_) posix_spawnattr_destroy(&attributes_);
        if (actionsReady_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // Dispositions and the signal mask outlive exec: this process ignores SIGTERM so that its
    // quit handler sees it, and a child must not inherit that, nor a blocked signal. Every
    // catchable signal goes back to its default and none is blocked. Only the standard streams
    // are handed on, so no other descriptor of this process stays open in the child; a closed
    // one stays closed.
    bool prepare() {
        if (!attributesReady_ || !actionsReady_) return false;
        sigset_t defaults;
        sigfillset(&defaults);
        sigdelset(&defaults, SIGKILL);
        sigdelset(&defaults, SIGSTOP);
        sigset_t none;
        sigemptyset(&none);
        const short flags =
            POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_CLOEXEC_DEFAULT;
        if (posix_spawnattr_setsigdefault(&attributes_, &defaults) != 0 ||
            posix_spawnattr_setsigmask(&attributes_, &none) != 0 ||
            posix_spawnattr_setflags(&attributes_, flags) != 0)
            return false;
        for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            if (fcntl(stream, F_GETFD) == -1) continue;
            if (posix_spawn_file_actions_addinherit_np(&actions_, stream) != 0) return false;
        }
        return true;
    }
    const posix_spawnattr_t* attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

  private:
    posix_spawnattr_t attributes_{};
    posix_spawn_file_actions_t actions_{};
    bool attributesReady_ = false;
    bool actionsReady_ = false;
};

void waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
}

// The child is collected once it ends, so that it lingers as no zombie while this process
// runs. The source holds its handler and the handler the source until the cancel, which lets
// both go.
void collectWhenEnded(pid_t pid) {
    dispatch_queue_t queue = dispatch_get_global_queue(QOS_CLASS_UTILITY, 0);
    dispatch_source_t ended = dispatch_source_create(
        DISPATCH_SOURCE_TYPE_PROC, static_cast<uintptr_t>(pid), DISPATCH_PROC_EXIT, queue);
    if (!ended) {
        dispatch_async(queue, ^{
          waitFor(pid);
        });
        return;
    }
    dispatch_source_set_event_handler(ended, ^{
      waitFor(pid);
      dispatch_source_cancel(ended);
    });
    dispatch_resume(ended);
}

}  // namespace

std::vector<std::string> processArguments() {
    std::vector<std::string> result;
    for (NSString* argument in NSProcessInfo.processInfo.arguments)
        result.push_back(toStdString(argument));
    return result;
}

Pid currentPid() {
    return getpid();
}

void writeStandardOutput(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void flushStandardOutput() {
    std::fflush(stdout);
}

bool launchProcess(const std::string& executablePath, const std::vector<std::string>& arguments) {
    // A string with a NUL in it would reach the child cut short: a different command.
    const auto cutShort = [](const std::string& text) {
        return text.find('\0') != std::string::npos;
    };
    if (executablePath.empty() || cutShort(executablePath)) return false;
    // The program path first, as a shell gives it; posix_spawn changes none of the strings.
    std::vector<char*> argv{const_cast<char*>(executablePath.c_str())};
    for (const std::string& argument : arguments) {
        if (cutShort(argument)) return false;
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    SpawnSettings settings;
    if (!settings.prepare()) return false;
    pid_t pid = 0;
    if (posix_spawn(&pid, executablePath.c_str(), settings.actions(), settings.attributes(),
                    argv.data(), *_NSGetEnviron()) != 0)
        return false;
    collectWhenEnded(pid);
    return true;
}

void terminateApplication() {
    [NSApp terminate:nil];
}

// Nothing is destroyed at exit: destructors would run while AppKit is still tearing down.
void atProcessEnd(std::function<void()>) {}

}  // namespace tarvello::platform
