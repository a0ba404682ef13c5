#include "words/error_names.h"

#include <map>

namespace tarvello::simtool {

std::string errorCode(int code) {
    static const std::map<int, const char*> names = {
        {-25200, "failure"},
        {-25201, "illegal argument"},
        {-25202, "invalid element"},
        {-25203, "invalid observer"},
        {-25204, "cannot complete"},
        {-25205, "attribute unsupported"},
        {-25206, "action unsupported"},
        {-25207, "notification unsupported"},
        {-25208, "not implemented"},
        {-25209, "already registered"},
        {-25210, "not registered"},
        {-25211, "API disabled"},
        {-25212, "no value"},
    };
    const auto name = names.find(code);
    return std::to_string(code) + (name == names.end() ? "" : std::string(" ") + name->second);
}

}  // namespace tarvello::simtool
