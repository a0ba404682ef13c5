#include "element_tree.h"

#include <cmath>
#include <limits>

namespace tarvello::fuzz {

namespace {

using nlohmann::json;
using platform::AXError;

constexpr std::size_t kMaxElements = 250;  // keeps every element number plus 2 in one byte

// Strings the dialog fix looks for, near misses of them, and ordinary ones. Byte 0 is "absent";
// byte k is entry (k - 1) modulo the table's size.
const std::vector<std::string> kRoles = {
    "AXWindow", "AXSheet",   "AXBrowser", "AXScrollArea", "AXScrollBar", "AXGroup",
    "AXList",   "AXOutline", "AXTable",   "AXSplitGroup", "AXButton",    "AXStaticText",
    "AXRow",    "AXCell",    "axbrowser", "AXSheet ",     "AXBrowsers",  "AXScrollAreas"};
const std::vector<std::string> kSubroles = {"AXDialog", "AXStandardWindow", "AXFloatingWindow",
                                            "AXSystemDialog", "axdialog"};
const std::vector<std::string> kIdentifiers = {
    "open-panel",   "save-panel",     "NSSavePanel.save-panel.sheet",
    "xopen-panelx", "Save-Panel",     "savepanel",
    "open panel",   "document-window"};
const std::vector<std::string> kOrientations = {"AXHorizontalOrientation", "AXVerticalOrientation",
                                                "axhorizontalorientation",
                                                "AXHorizontalOrientation "};
const std::vector<StoredValue> kValues = {0.0,
                                          0.25,
                                          0.5,
                                          0.998,
                                          0.99899999,
                                          0.999,
                                          0.9990001,
                                          1.0,
                                          1.5,
                                          -1.0,
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::string("text")};
const std::vector<std::string> kFaultAttributes = {
    "AXRole",  "AXSubrole",  "AXIdentifier",          "AXOrientation",
    "AXValue", "AXChildren", "AXHorizontalScrollBar", "AXWindows",
    "AXTitle"};
const std::vector<AXError> kErrors = {platform::kAXErrorFailure,
                                      platform::kAXErrorIllegalArgument,
                                      platform::kAXErrorInvalidUIElement,
                                      platform::kAXErrorCannotComplete,
                                      platform::kAXErrorAttributeUnsupported,
                                      platform::kAXErrorAPIDisabled,
                                      platform::kAXErrorNoValue};

// Latencies below, at and above the 0.25 s the fix gives the application; busy spells that end
// before its first request gives up and after.
const std::vector<double> kLatencies = {0.0, 0.001, 0.05, 0.3};
const std::vector<double> kBusySpells = {0.0, 0.1, 0.24, 0.3, 2.0};

// What a fixture string outside a table becomes: an entry the dialog fix treats alike.
constexpr std::size_t kOrdinaryRole = 5;         // AXGroup
constexpr std::size_t kOrdinarySubrole = 1;      // AXStandardWindow
constexpr std::size_t kOrdinaryIdentifier = 7;   // document-window
constexpr std::size_t kOrdinaryOrientation = 1;  // AXVerticalOrientation
constexpr std::size_t kOrdinaryNumber = 2;       // 0.5
constexpr std::size_t kOrdinaryText = 13;        // "text"

template <typename Entry>
std::optional<Entry> pick(const std::vector<Entry>& table, std::uint8_t byte) {
    if (byte == 0) return std::nullopt;
    return table[(byte - 1) % table.size()];
}

template <typename Entry>
std::size_t indexIn(const std::vector<Entry>& table, const Entry& entry, std::size_t ordinary) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == entry) return i;
    }
    return ordinary;
}

template <typename Entry>
std::uint8_t byteOf(const std::vector<Entry>& table, const std::optional<Entry>& entry,
                    std::size_t ordinary) {
    if (!entry) return 0;
    return static_cast<std::uint8_t>(indexIn(table, *entry, ordinary) + 1);
}

bool sameValue(const StoredValue& a, const StoredValue& b) {
    const double* x = std::get_if<double>(&a);
    const double* y = std::get_if<double>(&b);
    if (x && y) return *x == *y || (std::isnan(*x) && std::isnan(*y));
    return a == b;
}

std::uint8_t valueByte(const std::optional<StoredValue>& value) {
    if (!value) return 0;
    for (std::size_t i = 0; i < kValues.size(); ++i) {
        if (sameValue(kValues[i], *value)) return static_cast<std::uint8_t>(i + 1);
    }
    return static_cast<std::uint8_t>(
        (std::holds_alternative<double>(*value) ? kOrdinaryNumber : kOrdinaryText) + 1);
}

std::uint8_t faultByte(const std::optional<sim::Fault>& fault) {
    if (!fault) return 0;
    if (fault->wrongType) return static_cast<std::uint8_t>(kErrors.size() + 1);
    return byteOf(kErrors, std::optional<AXError>(fault->code), 0);
}

class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return position_ < size_ ? data_[position_++] : 0; }

    std::vector<std::size_t> indices(std::size_t count) {
        std::vector<std::size_t> list(next());
        for (auto& index : list) index = next();
        if (count == 0) return {};
        for (auto& index : list) index %= count;
        return list;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

TreeElement readElement(Reader& in, std::size_t count) {
    TreeElement element;
    element.role = pick(kRoles, in.next());
    element.subrole = pick(kSubroles, in.next());
    element.identifier = pick(kIdentifiers, in.next());
    element.orientation = pick(kOrientations, in.next());
    element.value = pick(kValues, in.next());
    const std::uint8_t bar = in.next();
    if (bar == 1) element.scrollBar = 0.0;
    if (bar >= 2) element.scrollBar = std::size_t((bar - 2) % count);
    element.children = in.indices(count);
    const std::size_t faults = in.next() % (kFaultAttributes.size() + 1);
    for (std::size_t i = 0; i < faults; ++i) {
        const std::string& attribute = kFaultAttributes[in.next() % kFaultAttributes.size()];
        if (const auto fault = faultOf(in.next())) element.faults[attribute] = *fault;
    }
    const std::uint8_t flags = in.next();
    element.destroyed = flags & 1;
    if (const auto error = pick(kErrors, static_cast<std::uint8_t>((flags >> 1) % 8))) {
        element.writeError = *error;
    }
    return element;
}

class Writer {
  public:
    void put(std::size_t byte) { bytes_.push_back(static_cast<std::uint8_t>(byte)); }
    void indices(const std::vector<std::size_t>& list) {
        put(list.size());
        for (std::size_t index : list) put(index);
    }
    Bytes take() { return std::move(bytes_); }

  private:
    Bytes bytes_;
};

void writeElement(Writer& out, const TreeElement& element) {
    out.put(byteOf(kRoles, element.role, kOrdinaryRole));
    out.put(byteOf(kSubroles, element.subrole, kOrdinarySubrole));
    out.put(byteOf(kIdentifiers, element.identifier, kOrdinaryIdentifier));
    out.put(byteOf(kOrientations, element.orientation, kOrdinaryOrientation));
    out.put(valueByte(element.value));
    const std::size_t* bar = std::get_if<std::size_t>(&element.scrollBar);
    out.put(bar ? *bar + 2 : std::holds_alternative<double>(element.scrollBar) ? 1 : 0);
    out.indices(element.children);
    out.put(element.faults.size());
    for (const auto& [attribute, fault] : element.faults) {
        out.put(indexIn(kFaultAttributes, attribute, kFaultAttributes.size() - 1));
        out.put(faultByte(fault));
    }
    const std::uint8_t writeError =
        element.writeError == platform::kAXErrorSuccess
            ? 0
            : byteOf(kErrors, std::optional<AXError>(element.writeError), 0);
    out.put((element.destroyed ? 1 : 0) | writeError << 1);
}

json faultJson(const sim::Fault& fault) {
    if (fault.wrongType) return "wrongType";
    return fault.code;
}

json valueJson(const StoredValue& value) {
    if (const double* number = std::get_if<double>(&value); number && std::isnan(*number)) {
        return {{"number", "nan"}};
    }
    return std::visit([](const auto& stored) { return json(stored); }, value);
}

// Writes each reachable element once, where it is first met; every other place names its id.
class JsonWriter {
  public:
    explicit JsonWriter(const Tree& tree) : tree_(tree), written_(tree.elements.size()) {}

    json element(std::size_t index) {
        if (written_[index]) return "#" + elementId(index);
        written_[index] = true;
        const TreeElement& element = tree_.elements[index];
        json object = {{"id", elementId(index)}};
        text(object, "role", element.role);
        text(object, "subrole", element.subrole);
        text(object, "identifier", element.identifier);
        text(object, "orientation", element.orientation);
        if (element.value) object["value"] = valueJson(*element.value);
        if (const double* number = std::get_if<double>(&element.scrollBar)) {
            object["horizontalScrollBar"] = *number;
        }
        if (const std::size_t* bar = std::get_if<std::size_t>(&element.scrollBar)) {
            object["horizontalScrollBar"] = this->element(*bar);
        }
        object["children"] = elements(element.children);
        const json errors = errorsOf(element);
        if (!errors.empty()) object["errors"] = errors;
        return object;
    }

    json elements(const std::vector<std::size_t>& indices) {
        json list = json::array();
        for (std::size_t index : indices) list.push_back(element(index));
        return list;
    }

  private:
    static void text(json& object, const char* key, const std::optional<std::string>& value) {
        if (value) object[key] = *value;
    }

    static json errorsOf(const TreeElement& element) {
        json errors = json::object();
        for (const auto& [attribute, fault] : element.faults) errors[attribute] = faultJson(fault);
        if (element.writeError != platform::kAXErrorSuccess) errors["write"] = element.writeError;
        if (element.destroyed) errors["destroyed"] = true;
        return errors;
    }

    const Tree& tree_;
    std::vector<bool> written_;
};

// The list under key, or an empty one; a reference into object, so elements keep their address.
const json& listAt(const json& object, const char* key) {
    static const json empty = json::array();
    return object.contains(key) ? object.at(key) : empty;
}

// Reads an application's JSON form: first numbers every element object, then fills them in,
// so "#id" may name an element written later.
class JsonReader {
  public:
    explicit JsonReader(Tree& tree) : tree_(tree) {}

    std::string read(const json& application) {
        if (!application.is_object()) return "expected an object";
        const json& windows = listAt(application, "windows");
        for (const json& window : windows) number(window);
        if (!error_.empty()) return error_;
        tree_.elements.resize(objects_.size());
        for (std::size_t i = 0; i < objects_.size() && error_.empty(); ++i) fill(i, *objects_[i]);
        tree_.windows = indices(windows);
        const json errors = application.value("errors", json::object());
        if (errors.contains("AXWindows")) tree_.windowsFault = fault(errors.at("AXWindows"));
        tree_.unresponsive = application.value("unresponsive", false);
        return error_;
    }

  private:
    void number(const json& value) {
        if (!value.is_object() || indexOf_.count(&value)) return;
        if (objects_.size() == kMaxElements) {
            error_ = "more than " + std::to_string(kMaxElements) + " elements";
            return;
        }
        indexOf_[&value] = objects_.size();
        objects_.push_back(&value);
        if (value.contains("id")) ids_[value.at("id").get<std::string>()] = indexOf_[&value];
        for (const json& child : listAt(value, "children")) number(child);
        if (value.contains("horizontalScrollBar")) number(value.at("horizontalScrollBar"));
    }

    std::size_t index(const json& value) {
        if (value.is_object()) return indexOf_.at(&value);
        const std::string reference = value.get<std::string>().substr(1);
        const auto found = ids_.find(reference);
        if (found != ids_.end()) return found->second;
        error_ = "no element with id \"" + reference + "\"";
        return 0;
    }

    std::vector<std::size_t> indices(const json& list) {
        std::vector<std::size_t> result;
        for (const json& value : list) result.push_back(index(value));
        if (result.size() > 255) error_ = "more than 255 elements in one list";
        return result;
    }

    static std::optional<std::string> text(const json& object, const char* key) {
        if (!object.contains(key)) return std::nullopt;
        return object.at(key).get<std::string>();
    }

    static sim::Fault fault(const json& value) {
        if (value == "wrongType") return sim::Fault::wrongKind();
        if (value == "missing") return sim::Fault::missing();
        return sim::Fault::error(value.get<AXError>());
    }

    static StoredValue value(const json& field) {
        if (field.is_number()) return field.get<double>();
        if (field.is_string()) return field.get<std::string>();
        return std::numeric_limits<double>::quiet_NaN();
    }

    void fill(std::size_t i, const json& object) {
        TreeElement& element = tree_.elements[i];
        element.role = text(object, "role");
        element.subrole = text(object, "subrole");
        element.identifier = text(object, "identifier");
        element.orientation = text(object, "orientation");
        if (object.contains("value")) element.value = value(object.at("value"));
        if (object.contains("horizontalScrollBar")) {
            const json& bar = object.at("horizontalScrollBar");
            element.scrollBar =
                bar.is_number() ? StoredScrollBar(0.0) : StoredScrollBar(index(bar));
        }
        element.children = indices(listAt(object, "children"));
        if (!object.contains("errors")) return;
        for (const auto& [key, field] : object.at("errors").items()) {
            if (key == "write") element.writeError = field.get<AXError>();
            if (key == "destroyed") element.destroyed = field.get<bool>();
            if (key.starts_with("AX")) element.faults[key] = fault(field);
        }
    }

    Tree& tree_;
    std::vector<const json*> objects_;
    std::map<const json*, std::size_t> indexOf_;
    std::map<std::string, std::size_t> ids_;
    std::string error_;
};

}  // namespace

std::optional<sim::Fault> faultOf(std::uint8_t byte) {
    if (byte == 0) return std::nullopt;
    const std::size_t index = (byte - 1) % (kErrors.size() + 1);
    if (index == kErrors.size()) return sim::Fault::wrongKind();
    return sim::Fault::error(kErrors[index]);
}

Tree decode(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    Tree tree;
    const std::uint8_t flags = in.next();
    tree.noApplication = flags & 1;
    tree.unresponsive = flags & 2;
    tree.permissionWithdrawn = flags & 4;
    if (flags & 8) {
        const double latency = kLatencies[in.next() % kLatencies.size()];
        tree.pace = sim::Pace{latency, kBusySpells[in.next() % kBusySpells.size()], 0.0};
    }
    tree.windowsFault = faultOf(in.next());
    const std::size_t count = in.next() % (kMaxElements + 1);
    tree.windows = in.indices(count);
    tree.elements.reserve(count);
    for (std::size_t i = 0; i < count; ++i) tree.elements.push_back(readElement(in, count));
    return tree;
}

Bytes encode(const Tree& tree) {
    Writer out;
    out.put((tree.noApplication ? 1 : 0) | (tree.unresponsive ? 2 : 0) |
            (tree.permissionWithdrawn ? 4 : 0) | (tree.pace ? 8 : 0));
    if (tree.pace) {
        out.put(indexIn(kLatencies, tree.pace->latency, 0));
        out.put(indexIn(kBusySpells, tree.pace->busyAfterEvent, 0));
    }
    out.put(faultByte(tree.windowsFault));
    out.put(tree.elements.size());
    out.indices(tree.windows);
    for (const TreeElement& element : tree.elements) writeElement(out, element);
    return out.take();
}

json toJson(const Tree& tree) {
    JsonWriter writer(tree);
    json application = {{"windows", writer.elements(tree.windows)},
                        {"unresponsive", tree.unresponsive}};
    if (tree.windowsFault) application["errors"] = {{"AXWindows", faultJson(*tree.windowsFault)}};
    return application;
}

std::string elementId(std::size_t index) {
    return "e" + std::to_string(index);
}

std::string fromJson(const json& application, Tree* tree) {
    *tree = Tree{};
    return JsonReader(*tree).read(application);
}

}  // namespace tarvello::fuzz
