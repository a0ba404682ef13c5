// tarvello-capture: writes an application's accessibility tree, without its text, for
// tarvello-sim to replay. Shipped in Tarvello.app/Contents/MacOS.

#import <AppKit/AppKit.h>

#include <iostream>
#include <string>
#include <vector>

#include "capture/capture_tool.h"

int main(int argc, char** argv) {
    @autoreleasepool {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        tarvello::capture::CaptureHost host;
        host.frontmost = []() -> std::optional<tarvello::platform::Pid> {
            NSRunningApplication* front = NSWorkspace.sharedWorkspace.frontmostApplication;
            if (!front) return std::nullopt;
            return front.processIdentifier;
        };
        // NSWorkspace learns of another application coming to the front only while the main
        // run loop runs; the timer keeps it from returning at once for want of a source.
        host.wait = [](double seconds) {
            NSTimer* timer = [NSTimer timerWithTimeInterval:seconds
                                                    repeats:NO
                                                      block:^(NSTimer*){
                                                      }];
            [NSRunLoop.mainRunLoop addTimer:timer forMode:NSDefaultRunLoopMode];
            [NSRunLoop.mainRunLoop runUntilDate:[NSDate dateWithTimeIntervalSinceNow:seconds]];
            [timer invalidate];
        };
        return tarvello::capture::captureMain(arguments, host, std::cout, std::cerr);
    }
}
