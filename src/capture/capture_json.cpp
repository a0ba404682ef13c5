#include "capture/capture_json.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace tarvello::capture {

namespace {

// Where an element is written: the parent's child at a position, the parent's scroll bar, or
// (parent kTop) a top-level place, numbered across the file.
struct Slot {
    std::size_t parent = 0;
    std::size_t position = 0;
    bool operator==(const Slot&) const = default;
};
constexpr std::size_t kTop = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kScrollBarPosition = std::numeric_limits<std::size_t>::max();

bool operator<(const Slot& a, const Slot& b) {
    return a.parent != b.parent ? a.parent < b.parent : a.position < b.position;
}

JsonValue errorsJson(const Faults& faults) {
    JsonValue errors = JsonValue::object();
    for (const auto& [attribute, fault] : faults) {
        if (fault.wrongType) {
            errors.set(attribute, "wrongType");
        } else if (fault.code == platform::kAXErrorNoValue) {
            errors.set(attribute, "missing");
        } else {
            errors.set(attribute, fault.code);
        }
    }
    return errors;
}

// The format names each element written twice by an id and writes it in full once: at its
// first place in file order, so a reference never points into a part loaded later.
class TreeWriter {
  public:
    // `tops`: the top-level elements in file order; `skipped`: children left out of a parent.
    TreeWriter(const CapturedApplication& capture, const std::vector<std::size_t>& tops,
               std::set<Slot> skipped)
        : capture_(capture),
          skipped_(std::move(skipped)),
          definition_(capture.elements.size()),
          uses_(capture.elements.size(), 0) {
        for (std::size_t i = 0; i < tops.size(); ++i) visit(tops[i], {kTop, i});
        nameShared();
    }

    JsonValue top(std::size_t element, std::size_t position) const {
        return write(element, {kTop, position});
    }

  private:
    void visit(std::size_t element, Slot slot) {
        ++uses_[element];
        if (definition_[element]) return;
        definition_[element] = slot;
        const CapturedElement& captured = capture_.elements[element];
        for (std::size_t i = 0; i < captured.children.size(); ++i) {
            if (!skipped_.count({element, i})) visit(captured.children[i], {element, i});
        }
        if (captured.horizontalScrollBar) {
            visit(*captured.horizontalScrollBar, {element, kScrollBarPosition});
        }
    }

    // "scrollbar-1", "sheet-2": the role tells a reader what the reference is.
    void nameShared() {
        std::map<std::string, int> counts;
        for (std::size_t element = 0; element < uses_.size(); ++element) {
            if (uses_[element] < 2) continue;
            const auto& role = capture_.elements[element].role;
            std::string prefix = role && role->starts_with("AX") && role->size() > 2
                                     ? role->substr(2)
                                     : std::string("element");
            std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            ids_[element] = prefix + "-" + std::to_string(++counts[prefix]);
        }
    }

    JsonValue write(std::size_t element, Slot slot) const {
        if (definition_[element] != slot) return "#" + ids_.at(element);
        const CapturedElement& captured = capture_.elements[element];
        JsonValue object = JsonValue::object();
        if (auto id = ids_.find(element); id != ids_.end()) object.set("id", id->second);
        writeString(object, "role", "AXRole", captured.role, captured.errors);
        writeString(object, "subrole", "AXSubrole", captured.subrole, captured.errors);
        writeString(object, "identifier", "AXIdentifier", captured.identifier, captured.errors);
        writeString(object, "orientation", "AXOrientation", captured.orientation, captured.errors);
        if (captured.value) object.set("value", number(*captured.value));
        if (captured.horizontalScrollBar) {
            object.set("horizontalScrollBar",
                       write(*captured.horizontalScrollBar, {element, kScrollBarPosition}));
        }
        JsonValue errors = errorsJson(captured.errors);
        if (captured.destroyed) errors.set("destroyed", true);
        if (!std::get<JsonValue::Object>(errors.variant()).empty()) object.set("errors", errors);
        JsonValue children = JsonValue::array();
        for (std::size_t i = 0; i < captured.children.size(); ++i) {
            if (!skipped_.count({element, i}))
                children.push(write(captured.children[i], {element, i}));
        }
        if (!std::get<JsonValue::Array>(children.variant()).empty()) {
            object.set("children", children);
        }
        return object;
    }

    // A string attribute read as another kind replays so only while the element holds a string
    // there, so the file gives it an empty one.
    static void writeString(JsonValue& object, const char* key, const char* attribute,
                            const std::optional<std::string>& text, const Faults& errors) {
        const bool wrongType = std::any_of(errors.begin(), errors.end(), [&](const auto& fault) {
            return fault.first == attribute && fault.second.wrongType;
        });
        if (text || wrongType) object.set(key, text.value_or(""));
    }

    static JsonValue number(double value) {
        if (std::isnan(value)) return JsonValue::object().set("number", "nan");
        // JSON has no infinity; the largest finite number compares the same way with 0.999.
        if (std::isinf(value)) return value > 0 ? DBL_MAX : -DBL_MAX;
        return value;
    }

    const CapturedApplication& capture_;
    std::set<Slot> skipped_;
    std::vector<std::optional<Slot>> definition_;
    std::vector<int> uses_;
    std::map<std::size_t, std::string> ids_;
};

JsonValue captureNote(const CapturedApplication& capture) {
    JsonValue note = JsonValue::object();
    note.set("elements", capture.elements.size());
    note.set("depthLimit", capture.limits.depth);
    note.set("elementLimit", capture.limits.elements);
    JsonValue reached = JsonValue::array();
    if (capture.depthLimitReached) reached.push("depth");
    if (capture.elementLimitReached) reached.push("elements");
    if (capture.depthLimitReached || capture.elementLimitReached)
        note.set("limitsReached", reached);
    return note;
}

// "bundle" and "policy" as a scenario gives them; the path stands in for the real one, which can
// name the user's folders.
void setWorkspaceFacts(JsonValue& app, const CapturedApplication& capture) {
    if (!capture.workspace) return;
    const std::optional<std::string>& extension = capture.workspace->bundleExtension;
    if (!extension) {
        app.set("bundle", JsonValue());
    } else {
        app.set("bundle", "/Captured" + (extension->empty() ? "" : "." + *extension));
    }
    app.set("policy", capture.workspace->activationPolicy);
}

// "errors", "unresponsive" and "windows" of the application object.
void setApplication(JsonValue& app, const CapturedApplication& capture, const TreeWriter& writer,
                    const std::vector<std::size_t>& windows) {
    setWorkspaceFacts(app, capture);
    if (capture.unresponsive) app.set("unresponsive", true);
    if (!capture.errors.empty()) app.set("errors", errorsJson(capture.errors));
    JsonValue list = JsonValue::array();
    for (std::size_t i = 0; i < windows.size(); ++i) list.push(writer.top(windows[i], i));
    app.set("windows", list);
}

// The window and child position of the first sheet among the windows' children.
std::optional<Slot> firstSheet(const CapturedApplication& capture) {
    for (std::size_t window : capture.windows) {
        const auto& children = capture.elements[window].children;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (capture.elements[children[i]].role == "AXSheet") return Slot{window, i};
        }
    }
    return std::nullopt;
}

}  // namespace

JsonValue applicationJson(const CapturedApplication& capture) {
    const TreeWriter writer(capture, capture.windows, {});
    JsonValue app = JsonValue::object();
    app.set("capture", captureNote(capture));
    app.set("pid", capture.pid);
    setApplication(app, capture, writer, capture.windows);
    return app;
}

JsonValue scenarioJson(const CapturedApplication& capture) {
    std::vector<std::size_t> windows = capture.windows;
    std::set<Slot> skipped;
    std::optional<std::size_t> dialog;
    JsonValue action = JsonValue::object();
    action.set("pid", capture.pid);
    const char* actionName = "open";
    const char* elementKey = "window";
    if (const std::optional<Slot> sheet = firstSheet(capture)) {
        dialog = capture.elements[sheet->parent].children[sheet->position];
        const bool listed = std::count(windows.begin(), windows.end(), *dialog) > 0;
        windows.erase(std::remove(windows.begin(), windows.end(), *dialog), windows.end());
        skipped.insert(*sheet);
        const auto parent = std::find(windows.begin(), windows.end(), sheet->parent);
        action.set("window", static_cast<std::size_t>(parent - windows.begin()));
        action.set("alsoWindowCreated", listed);
        actionName = "sheet";
        elementKey = "sheet";
    } else if (!windows.empty()) {
        dialog = windows.front();
        windows.erase(windows.begin());
    }
    std::vector<std::size_t> tops = windows;
    if (dialog) tops.push_back(*dialog);
    const TreeWriter writer(capture, tops, skipped);

    JsonValue app = JsonValue::object();
    app.set("pid", capture.pid);
    setApplication(app, capture, writer, windows);
    JsonValue scenario = JsonValue::object();
    scenario.set("capture", captureNote(capture));
    scenario.set("permission", true);
    scenario.set("apps", JsonValue::array().push(app));
    JsonValue events = JsonValue::array();
    if (dialog) {
        action.set(elementKey, writer.top(*dialog, windows.size()));
        events.push(JsonValue::object().set("at", 1).set(actionName, action));
    }
    scenario.set("events", events);
    return scenario;
}

}  // namespace tarvello::capture
