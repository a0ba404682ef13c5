// Element trees read from their JSON form (tests/data/README.md), and the loaders that take
// that form: each reads the whole tree first, so a fault in it builds nothing.

#include "platform/sim/accessibility_json.h"

#include <fstream>
#include <limits>

namespace tarvello::sim {

using platform::AXError;
using platform::Pid;

namespace {

using nlohmann::json;

// Each element is an object and the array that holds it.
constexpr int kElementDepth = kNestingLimit / 2;

// Declared ahead because the calls form a loop: element calls key for each entry, and key comes
// back to element through elements or scrollBar. depth is the number of elements around this one,
// 0 for the root of a tree.
ElementTree element(FieldReader& reader, const json& value, const std::string& path, int depth);

// Gives every item the depth it was handed, as key has already added one for the step into the
// array. After a fault the list holds only what was read up to then, so a caller must look at
// reader.ok() before using it.
std::vector<ElementTree> elements(FieldReader& reader, const json& value, const std::string& path,
                                  int depth) {
    std::vector<ElementTree> list;
    if (!value.is_array()) reader.fail(path, "expected an array");
    for (std::size_t i = 0; value.is_array() && i < value.size() && reader.ok(); ++i) {
        list.push_back(element(reader, value[i], item(path, i), depth));
    }
    return list;
}

// Every accessibility error code is negative.
std::optional<AXError> code(FieldReader& reader, const json& value, const std::string& path) {
    // The range ends at -1, so 0, which means success, is turned down along with the positive
    // numbers. A code such as -25204 passes.
    constexpr auto min = std::numeric_limits<AXError>::min();
    const auto read = reader.integer(value, path, min, -1, "a negative error code");
    if (read) return static_cast<AXError>(*read);
    return std::nullopt;
}

// Files one entry of an "errors" object. "write", "pid" and "destroyed" set fields of their own,
// while a name starting with "AX" becomes a key of faults.reads, with the fault that reading that
// attribute gives.
void fault(FieldReader& reader, const std::string& key, const json& value, const std::string& path,
           InjectedFaults& faults) {
    if (key == "write" || key == "pid") {
        (key == "write" ? faults.write : faults.pid) = code(reader, value, path).value_or(0);
    } else if (key == "destroyed") {
        faults.destroyed = reader.boolean(value, path).value_or(false);
    } else if (!key.starts_with("AX")) {
        reader.fail(path, "unknown key");
    } else if (!reader.shortString(key, path)) {
        return;
    } else if (value == "missing") {
        faults.reads[key] = Fault::missing();
    } else if (value == "wrongType") {
        faults.reads[key] = Fault::wrongKind();
    } else if (value.is_number_integer()) {
        if (const auto read = code(reader, value, path)) faults.reads[key] = Fault::error(*read);
    } else {
        // A number with a decimal point ends up here too: -25204.0 parses as a float, for which
        // is_number_integer is false.
        reader.fail(path, R"(expected an error code, "missing" or "wrongType")");
    }
}

InjectedFaults faults(FieldReader& reader, const json& value, const std::string& path) {
    InjectedFaults read;
    if (!value.is_object()) reader.fail(path, "expected an object");
    // it.key() works only on an object's iterator, so is_object is tested before each step and the
    // body never runs for another type.
    for (auto it = value.begin(); value.is_object() && it != value.end() && reader.ok(); ++it) {
        fault(reader, it.key(), it.value(), member(path, it.key()), read);
    }
    return read;
}

std::optional<std::variant<double, std::string>> elementValue(FieldReader& reader,
                                                              const json& value,
                                                              const std::string& path) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return reader.string(value, path);
    // JSON has no literal for NaN, so this one object stands for it. The comparison is exact: an
    // additional key or another spelling falls through to the fail below.
    if (value == json{{"number", "nan"}}) return std::numeric_limits<double>::quiet_NaN();
    reader.fail(path, R"(expected a number, a string or {"number": "nan"})");
    return std::nullopt;
}

// A plain number is kept apart from an element, in a field of its own. Any string goes on to
// element, which accepts it only with a leading "#" and reports the rest. The depth is already
// that of the child.
void scrollBar(FieldReader& reader, const json& value, const std::string& path, int depth,
               ElementTree& tree) {
    if (value.is_number()) {
        tree.horizontalScrollBarNumber = value.get<double>();
    } else if (value.is_object() || value.is_string()) {
        // Held by pointer because an ElementTree cannot contain another one by value.
        tree.horizontalScrollBar =
            std::make_shared<const ElementTree>(element(reader, value, path, depth));
    } else {
        reader.fail(path, R"(expected an element, "#id" or a number)");
    }
}

// Points into the tree, so the result is good only as long as the tree stays where it is. Null
// means the key is not one of these four, and key then tries its other branches.
std::optional<std::string>* stringAttribute(ElementTree& tree, const std::string& key) {
    if (key == "role") return &tree.role;
    if (key == "subrole") return &tree.subrole;
    if (key == "identifier") return &tree.identifier;
    if (key == "orientation") return &tree.orientation;
    return nullptr;
}

// Reads one entry of an element's object into the tree. path is that of the element and depth that
// of its children, one more than its own. A key that no branch knows is a fault, so a misspelt one
// cannot pass unnoticed.
void key(FieldReader& reader, const std::string& key, const json& value, const std::string& path,
         int depth, ElementTree& tree) {
    const std::string at = member(path, key);
    if (auto* attribute = stringAttribute(tree, key)) {
        *attribute = reader.string(value, at);
    } else if (key == "id") {
        // is_string has to come first, as get_ref throws on any other type. An empty id is refused
        // because drop takes an empty id on a node to mean that it has none.
        if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
            reader.fail(at, "expected a non-empty string");
        } else if (reader.shortString(value.get_ref<const std::string&>(), at)) {
            tree.id = value.get<std::string>();
        }
    } else if (key == "value") {
        tree.value = elementValue(reader, value, at);
    } else if (key == "children") {
        tree.children = elements(reader, value, at, depth);
    } else if (key == "horizontalScrollBar") {
        scrollBar(reader, value, at, depth, tree);
    } else if (key == "errors") {
        tree.faults = faults(reader, value, at);
    } else {
        reader.fail(at, "unknown key");
    }
}

ElementTree element(FieldReader& reader, const json& value, const std::string& path, int depth) {
    ElementTree tree;
    tree.path = path;
    if (!reader.element(path)) return tree;
    // "#main" gives the reference "main". This comes before the depth check, so a reference is
    // still accepted at a depth where an object would be refused: it holds no further elements.
    if (value.is_string() && value.get_ref<const std::string&>().starts_with('#')) {
        if (reader.shortString(value.get_ref<const std::string&>(), path)) {
            tree.reference = value.get<std::string>().substr(1);
        }
        return tree;
    }
    if (!value.is_object()) {
        reader.fail(path, R"(expected an object or "#id")");
        return tree;
    }
    // The builder recurses as the reader does.
    if (depth >= kElementDepth) {
        // The root has depth 0, so the last depth accepted is kElementDepth - 1. Were
        // kNestingLimit 10, depths 0 to 4 would pass and a sixth element inside them would fail
        // here.
        reader.fail(path,
                    "elements nested deeper than " + std::to_string(kElementDepth) + " levels");
        return tree;
    }
    // The library keeps an object's keys sorted, so of two bad entries the one that sorts first is
    // reported, whichever stands first in the text.
    for (auto it = value.begin(); it != value.end() && reader.ok(); ++it) {
        key(reader, it.key(), it.value(), path, depth + 1, tree);
    }
    return tree;
}

// The tree `read` gives, loaded by `load` when it was read without a fault.
template <typename Read, typename Load>
LoadResult readThenLoad(Read read, Load load) {
    // The reader lasts for this call alone, so its error is passed on in the result. Errors that
    // load itself gives come back through the same LoadResult, unchanged.
    FieldReader reader;
    const auto tree = read(reader);
    if (!reader.ok()) return {nullptr, reader.error()};
    return load(tree);
}

}  // namespace

ElementTree readElement(FieldReader& reader, const json& value, const std::string& path) {
    return element(reader, value, path, 0);
}

// Each item starts at depth 0, as a root does; the array around them does not count as a level.
std::vector<ElementTree> readElements(FieldReader& reader, const json& value,
                                      const std::string& path) {
    return elements(reader, value, path, 0);
}

ApplicationTree readApplication(FieldReader& reader, const json& value, const std::string& path) {
    ApplicationTree application;
    if (!value.is_object()) {
        reader.fail(path, "expected an object");
        return application;
    }
    // The value is const, and operator[] on a const object must not be given a key that is absent,
    // so contains is asked first. Without the key the list keeps its default.
    if (value.contains("windows")) {
        application.windows = readElements(reader, value["windows"], member(path, "windows"));
    }
    // Skipped once the windows had a fault, so no second one is looked for here.
    if (value.contains("errors") && reader.ok()) {
        application.faults = faults(reader, value["errors"], member(path, "errors"));
    }
    reader.boolean(value, "unresponsive", path, application.unresponsive);
    return application;
}

LoadResult loadApplication(Pid pid, const json& application, const std::string& path) {
    // Both lambdas run before readThenLoad returns, which is why capturing the parameters by
    // reference is enough. The inner loadApplication is the overload that takes an
    // ApplicationTree, not this function again.
    return readThenLoad(
        [&](FieldReader& reader) { return readApplication(reader, application, path); },
        [pid](const ApplicationTree& tree) { return loadApplication(pid, tree); });
}

LoadResult loadApplicationFile(Pid pid, const std::string& file) {
    std::ifstream stream(file);
    if (!stream) return {nullptr, file + ": cannot be read"};
    json application;
    try {
        // parse throws on bad syntax, and also on anything but white space after the first
        // complete value.
        application = json::parse(stream);
    } catch (const json::exception& error) {
        return {nullptr, file + ": not valid JSON: " + error.what()};
    }
    LoadResult result = loadApplication(pid, application);
    // The error so far tells only the place inside the JSON, so the file name is put in front, as
    // in the two returns above.
    if (!result) result.error = file + ": " + result.error;
    return result;
}

LoadResult openWindow(Pid pid, const json& window, const std::string& path,
                      const Notifications& notifications) {
    return readThenLoad(
        [&](FieldReader& reader) { return readElement(reader, window, path); },
        [&](const ElementTree& tree) { return openWindow(pid, tree, notifications); });
}

LoadResult addSheet(const NodePtr& window, const json& sheet, bool alsoAsWindow,
                    const std::string& path, const Notifications& notifications) {
    return readThenLoad([&](FieldReader& reader) { return readElement(reader, sheet, path); },
                        [&](const ElementTree& tree) {
                            return addSheet(window, tree, alsoAsWindow, notifications);
                        });
}

LoadResult appendChildren(const NodePtr& parent, const json& children, const std::string& path) {
    // The path goes to the reader and again to the builder, so faults found in either step are
    // named from the same starting point.
    return readThenLoad(
        [&](FieldReader& reader) { return readElements(reader, children, path); },
        [&](const std::vector<ElementTree>& trees) { return appendChildren(parent, trees, path); });
}

}  // namespace tarvello::sim
