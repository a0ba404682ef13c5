#pragma once

// Writes an application's accessibility tree in the element format of tests/data/README.md:
// roles, subroles, identifiers, orientations, numbers and failed reads, never any text a user
// or a file name could have put there.

#include <ApplicationServices/ApplicationServices.h>

#include <string>

namespace tarvello::e2e {

// The application's "AXWindows" and everything below them, as a JSON application object.
std::string applicationTreeJSON(AXUIElementRef application);

}  // namespace tarvello::e2e
