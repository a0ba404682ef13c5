#pragma once

// tarvello-capture's command line and run, portable but for the two things only the Mac can
// do: tell the frontmost application and wait while the system's notifications come in.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/accessibility.h"

namespace tarvello::capture {

struct CaptureHost {
    std::function<std::optional<platform::Pid>()> frontmost;
    std::function<void(double seconds)> wait;
};

// 0 after writing the capture; 1 without the accessibility permission, for an application
// that cannot be found or a file that cannot be written; 2 for a usage error.
int captureMain(const std::vector<std::string>& arguments, const CaptureHost& host,
                std::ostream& out, std::ostream& err);

}  // namespace tarvello::capture
