#include "platform/process.h"

#import <AppKit/AppKit.h>

#include <unistd.h>

#include <cstdio>

#include "platform/mac/ns_string.h"

namespace tarvello::platform {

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
    NSString* executable = toNSString(executablePath);
    if (executable.length == 0) return false;
    NSMutableArray<NSString*>* taskArguments = [NSMutableArray array];
    for (const std::string& argument : arguments) {
        NSString* text = toNSString(argument);
        // An argument that is no valid UTF-8 cannot be handed on; starting without it would
        // run a different command.
        if (!text) return false;
        [taskArguments addObject:text];
    }
    NSTask* task = [[NSTask alloc] init];
    task.executableURL = [NSURL fileURLWithPath:executable];
    task.arguments = taskArguments;
    return [task launchAndReturnError:nil];
}

void terminateApplication() {
    [NSApp terminate:nil];
}

}  // namespace tarvello::platform
