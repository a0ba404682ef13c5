#pragma once

// A scenario's text and its JSON document, read with the limits a file from anyone needs: what
// the file is, how large, keys given twice, nesting and numbers beyond range.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tarvello::runner {

// Far beyond a scenario of a million events.
inline constexpr std::size_t kMaxScenarioBytes = 64u << 20;

struct Source {
    std::string name;  // as messages name it
    std::string text;
    std::string error;  // why there is no text: "NAME: what is wrong"
};

Source readScenarioFile(const std::string& path);
Source readScenarioStream(std::istream& in, const std::string& name);

// Takes each item of the top-level "events" array, with its index, as soon as it is read; the
// document keeps an empty array. A million events then never stand as one document.
using EventSink = std::function<void(nlohmann::json&& event, std::size_t index)>;

// The document, or nullopt with `error` set to "not valid JSON: …" or "PATH: what is wrong".
std::optional<nlohmann::json> parseScenarioText(const std::string& text, std::string& error,
                                                const EventSink& events = nullptr);

}  // namespace tarvello::runner
