#pragma once

// The parts of a scenario's parser, shared by its source files.

#include "json_fields.h"
#include "scenario.h"

namespace tarvello::runner {

// A pid: a whole number that fits a process identifier.
std::optional<Pid> readPid(FieldReader& reader, const json& value, const std::string& path);
// Used for `apps` entries and `launch` actions alike.
AppSetup parseApp(FieldReader& reader, const json& value, const std::string& path);
// One event object, `at` and its one action.
Event parseEvent(FieldReader& reader, const json& value, const std::string& path);

}  // namespace tarvello::runner
