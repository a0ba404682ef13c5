// Element handles and the element requests of the simulated accessibility layer.

#include <algorithm>
#include <functional>

#include "platform/accessibility.h"
#include "platform/sim/accessibility_control.h"
#include "platform/sim/accessibility_state.h"
#include "platform/sim/scheduler.h"

namespace tarvello::sim {

using platform::AXError;
using platform::Pid;

using platform::OpaqueElement;
using Kind = OpaqueElement::Kind;

namespace {

// The handle's own timeout, else the system-wide one, else the platform default.
double timeoutOf(const OpaqueElement& handle) {
    if (handle.timeout) return *handle.timeout;
    const std::optional<float>& systemWide = accessibility().systemWideTimeout;
    return systemWide ? *systemWide : kDefaultMessagingTimeout;
}

// Built in place: a read is the most frequent request there is.
void store(const Attribute& attribute, platform::Value* value) {
    std::visit(
        Overloaded{
            [value](const std::string& text) { value->emplace<std::string>(text); },
            [value](double number) { value->emplace<double>(number); },
            [value](const NodePtr& node) { value->emplace<platform::Element>(elementFor(node)); },
            [value](const NodeList& nodes) {
                auto& elements = value->emplace<platform::ElementList>();
                elements.reserve(nodes.size());
                for (const auto& node : nodes) elements.push_back(elementFor(node));
            },
        },
        attribute);
}

// The fault set on the attribute, if any.
const Fault* faultOf(const Node& node, const std::string& attribute) {
    auto fault = node.faults.find(attribute);
    return fault == node.faults.end() ? nullptr : &fault->second;
}

// "AXParent": the element it is written in, the application element for a window.
platform::Element parentOf(const Node& node) {
    const Application* app = findApplication(node.pid);
    if (app && node.owner == app->root.get()) {
        return newElement(Kind::application, node.pid, nullptr);
    }
    return elementFor(std::const_pointer_cast<Node>(node.owner->shared_from_this()));
}

AXError read(const Node& node, const std::string& attribute, platform::Value* value) {
    const Attribute* stored = node.attributes.find(attribute);
    if (const Fault* fault = faultOf(node, attribute)) {
        if (!fault->wrongType) return fault->code;
        const bool holdsText = stored && std::holds_alternative<std::string>(*stored);
        *value = holdsText ? platform::Value(0.0) : platform::Value(std::string("wrongType"));
        return platform::kAXErrorSuccess;
    }
    if (!stored && attribute == "AXParent" && node.owner) {
        *value = parentOf(node);
        return platform::kAXErrorSuccess;
    }
    if (!stored) return platform::kAXErrorAttributeUnsupported;
    store(*stored, value);
    return platform::kAXErrorSuccess;
}

}  // namespace

std::string describe(const OpaqueElement* handle) {
    if (!handle) return "";
    switch (handle->kind) {
        case Kind::systemWide:
            return "system-wide";
        case Kind::application:
            return "application";
        case Kind::node:
            return handle->node->name;
    }
    return "";
}

void record(const char* operation, const platform::Element& element, const std::string& attribute,
            AXError result) {
    const OpaqueElement* handle = element.get();
    addToJournal(Request{operation, handle ? handle->pid : 0, describe(handle), attribute, result});
}

// The virtual time a request spends on the application: the rest of its busy spell, then its
// latency; past the handle's timeout the request gives up.
AXError awaitAnswer(const Application& app, const OpaqueElement& handle) {
    const double waiting = std::max(0.0, app.busyUntil - now()) + app.pace.latency;
    const double timeout = timeoutOf(handle);
    const double spent = std::min(waiting, timeout);
    if (spent > 0) addToJournal(Wait{handle.pid, spent});
    advanceClock(spent);
    return waiting > timeout ? platform::kAXErrorCannotComplete : platform::kAXErrorSuccess;
}

AXError message(const platform::Element& element, Node** node) {
    AccessibilityState& w = accessibility();
    const OpaqueElement* handle = element.get();
    if (!handle) return platform::kAXErrorIllegalArgument;
    // Once the permission is withdrawn the system refuses every request, until it is back.
    if (permissionWithdrawn()) return platform::kAXErrorAPIDisabled;
    if (handle->kind == Kind::systemWide) return platform::kAXErrorAttributeUnsupported;
    Application* app = findApplication(handle->pid);
    Node* target = handle->node.get();
    if (handle->kind == Kind::application) {
        if (!app) return platform::kAXErrorCannotComplete;
        target = app->root.get();
    }
    if (target->destroyed) return platform::kAXErrorInvalidUIElement;
    if (!w.unresponsive.empty() && w.unresponsive.count(handle->pid)) {
        addToJournal(Wait{handle->pid, timeoutOf(*handle)});
        advanceClock(timeoutOf(*handle));
        return platform::kAXErrorCannotComplete;
    }
    if (app) {
        if (const AXError waited = awaitAnswer(*app, *handle); waited) return waited;
    }
    *node = target;
    return platform::kAXErrorSuccess;
}

}  // namespace tarvello::sim

namespace tarvello::platform {

using Kind = OpaqueElement::Kind;

OpaqueElement* ElementTraits::retain(OpaqueElement* element) {
    return sim::retainHandle(element, &sim::LiveHandles::elements);
}
void ElementTraits::release(OpaqueElement* element) {
    sim::releaseHandle(element, &sim::LiveHandles::elements);
}

Element createSystemWide() {
    Element element = sim::newElement(Kind::systemWide, 0, nullptr);
    sim::record("createSystemWide", element, "", kAXErrorSuccess);
    return element;
}

Element createApplication(Pid pid) {
    Element element = sim::newElement(Kind::application, pid, nullptr);
    sim::record("createApplication", element, "", kAXErrorSuccess);
    return element;
}

AXError setMessagingTimeout(const Element& element, float seconds) {
    OpaqueElement* handle = element.get();
    AXError result = kAXErrorSuccess;
    if (!handle) {
        result = kAXErrorIllegalArgument;
    } else if (handle->kind == Kind::systemWide) {
        sim::accessibility().systemWideTimeout = seconds;
    } else if (handle->kind == Kind::application) {
        handle->timeout = seconds;
        sim::accessibility().applicationTimeouts[handle->pid] = seconds;
    } else if (handle->node->destroyed) {
        result = kAXErrorInvalidUIElement;
    } else {
        handle->timeout = seconds;
    }
    sim::record("setMessagingTimeout", element, "", result);
    return result;
}

AXError uiElementGetPid(const Element& element, Pid* pid) {
    const OpaqueElement* handle = element.get();
    const sim::NodePtr node = sim::nodeOf(element);
    AXError result = kAXErrorSuccess;
    if (!handle || !pid || handle->kind == Kind::systemWide) {
        result = kAXErrorIllegalArgument;
    } else if (node && node->destroyed) {
        result = kAXErrorInvalidUIElement;
    } else if (node) {
        result = node->pidError;
    }
    if (result == kAXErrorSuccess) *pid = handle->pid;
    sim::record("uiElementGetPid", element, "", result);
    return result;
}

Value copyAttributeValue(const Element& element, const std::string& attribute) {
    Value value;
    copyAttributeValue(element, attribute, &value);
    return value;
}

AXError copyAttributeValue(const Element& element, const std::string& attribute, Value* value) {
    sim::Node* node = nullptr;
    *value = Absent{};
    AXError result = sim::message(element, &node);
    // A failed read leaves the value absent.
    if (result == kAXErrorSuccess) result = sim::read(*node, attribute, value);
    sim::record("copyAttributeValue", element, attribute, result);
    return result;
}

bool sameElement(const Element& a, const Element& b) {
    if (!a || !b) return !a && !b;
    if (a.get()->kind != b.get()->kind || a.get()->pid != b.get()->pid) return false;
    return a.get()->node == b.get()->node;
}

// Alike for handles sameElement holds for: the same kind, application and node.
std::size_t elementHash(const Element& element) {
    const OpaqueElement* handle = element.get();
    if (!handle) return 0;
    const std::size_t node = std::hash<const sim::Node*>()(handle->node.get());
    return node ^ (std::hash<Pid>()(handle->pid) * 31 + static_cast<std::size_t>(handle->kind));
}

AXError setAttributeValue(const Element& element, const std::string& attribute, double value) {
    sim::Node* node = nullptr;
    AXError result = sim::message(element, &node);
    const std::optional<double> previous = node ? sim::numberValue(*node) : std::nullopt;
    if (result == kAXErrorSuccess) result = node->writeError;
    if (result == kAXErrorSuccess) node->attributes[attribute] = value;
    sim::record("setAttributeValue", element, attribute, result);
    const OpaqueElement* handle = element.get();
    sim::addToJournal(sim::Write{handle ? handle->pid : 0, sim::describe(handle), attribute, value,
                                 result, previous});
    return result;
}

}  // namespace tarvello::platform

namespace tarvello::sim {

platform::Element newElement(platform::OpaqueElement::Kind kind, Pid pid, NodePtr node) {
    return platform::Element::adopt(countNewHandle(
        new platform::OpaqueElement{kind, pid, std::move(node)}, &LiveHandles::elements));
}

platform::Element elementFor(const NodePtr& node) {
    return newElement(platform::OpaqueElement::Kind::node, node->pid, node);
}

NodePtr nodeOf(const platform::Element& element) {
    const platform::OpaqueElement* handle = element.get();
    if (!handle || handle->kind == platform::OpaqueElement::Kind::systemWide) return nullptr;
    if (handle->node) return handle->node;
    Application* app = findApplication(handle->pid);
    return app ? app->root : nullptr;
}

NodePtr findElement(Pid pid, const std::string& id) {
    Application* app = findApplication(pid);
    if (!app) return nullptr;
    auto found = app->ids.find(id);
    return found == app->ids.end() ? nullptr : found->second;
}

std::vector<NodePtr> windowsOf(Pid pid) {
    Application* app = findApplication(pid);
    if (!app) return {};
    const Attribute* stored = app->root->attributes.find("AXWindows");
    const auto* windows = stored ? std::get_if<NodeList>(stored) : nullptr;
    return windows ? *windows : NodeList{};
}

std::vector<std::string> elementIds(Pid pid) {
    Application* app = findApplication(pid);
    if (!app) return {};
    std::vector<std::string> ids;
    for (const auto& node : app->nodes) {
        if (!node->id.empty()) ids.push_back(node->id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

const std::string& nameOf(const NodePtr& node) {
    return node->name;
}

std::optional<double> numberValue(const Node& node) {
    const Attribute* stored = node.attributes.find("AXValue");
    const double* number = stored ? std::get_if<double>(stored) : nullptr;
    return number ? std::optional<double>(*number) : std::nullopt;
}

std::optional<double> numberValue(const NodePtr& node) {
    return numberValue(*node);
}

void setValue(const NodePtr& node, double value) {
    node->attributes["AXValue"] = value;
}

void setFault(const NodePtr& node, const std::string& attribute, Fault fault) {
    if (fault.code == platform::kAXErrorSuccess && !fault.wrongType) {
        node->faults.erase(attribute);
    } else {
        faultsOf(*node)[attribute] = fault;
    }
}

void setWriteError(const NodePtr& node, AXError code) {
    node->writeError = code;
}

void setPidError(const NodePtr& node, AXError code) {
    node->pidError = code;
}

void destroy(const NodePtr& node) {
    node->destroyed = true;
}

}  // namespace tarvello::sim
