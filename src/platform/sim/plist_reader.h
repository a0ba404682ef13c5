#pragma once

// The part of the XML property list format that string tables use: dictionaries and strings.

#include <string>
#include <string_view>
#include <vector>

namespace tarvello::sim {

struct PlistEntry;

struct PlistValue {
    bool isDictionary = false;
    std::string text;
    std::vector<PlistEntry> entries;
    // Where the value starts, for the messages about it.
    int line = 0;
};

// A dictionary's key with its value.
struct PlistEntry {
    std::string key;
    PlistValue value;
};

// The document's top value. Any other element, markup inside a string, an unknown entity or an
// unterminated part is refused with std::runtime_error naming it and its line ("line 4: ...").
PlistValue readPlist(std::string_view text);

// "line 4: what", for the readers of the values.
[[noreturn]] void plistFault(int line, const std::string& what);

}  // namespace tarvello::sim
