#pragma once

// Reads element trees from their JSON form (tests/data/README.md) into the plain values the
// simulated accessibility layer builds from. Faults go to the reader, at their JSON path.

#include <string>

#include <nlohmann/json.hpp>

#include "platform/sim/accessibility_control.h"
#include "platform/sim/json_reader.h"

namespace tarvello::sim {

// An element, or "#id" for one named elsewhere in the application.
ElementTree readElement(FieldReader& reader, const nlohmann::json& value, const std::string& path);
// An array of them.
std::vector<ElementTree> readElements(FieldReader& reader, const nlohmann::json& value,
                                      const std::string& path);
// The keys "windows", "errors" and "unresponsive" of an object; its other keys belong to the
// file that holds it and are left alone.
ApplicationTree readApplication(FieldReader& reader, const nlohmann::json& value,
                                const std::string& path);

}  // namespace tarvello::sim
