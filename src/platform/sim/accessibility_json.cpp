// Builds simulated element trees from their JSON form (tests/data/README.md). Every fault is
// reported with the JSON path where it sits; nothing is thrown.

#include <cmath>
#include <limits>

#include "platform/sim/accessibility_state.h"
#include "platform/sim/json_path.h"

namespace tarvello::sim {

namespace {

using nlohmann::json;

const std::map<std::string, std::string>& stringKeys() {
    static const std::map<std::string, std::string> keys = {
        {"role", "AXRole"},
        {"subrole", "AXSubrole"},
        {"identifier", "AXIdentifier"},
        {"orientation", "AXOrientation"},
    };
    return keys;
}

// One load: new elements stay here until every "#id" resolves, so a fault adds nothing.
class Loader {
  public:
    explicit Loader(Application& app) : app_(app) {}

    const std::string& error() const { return error_; }

    // The element at path; null after a fault.
    NodePtr element(const json& value, const std::string& path) {
        if (value.is_string() && value.get_ref<const std::string&>().starts_with('#')) {
            return reference(value.get_ref<const std::string&>().substr(1), path);
        }
        if (!value.is_object()) {
            fail(path, "expected an object or \"#id\"");
            return nullptr;
        }
        // Each element is an object and the array that holds it.
        if (depth_ >= kNestingLimit / 2) {
            fail(path,
                 "elements nested deeper than " + std::to_string(kNestingLimit / 2) + " levels");
            return nullptr;
        }
        const Deeper deeper(depth_);
        auto node = std::make_shared<Node>();
        node->pid = app_.root->pid;
        node->attributes["AXChildren"] = NodeList{};
        nodes_.push_back(node);
        for (const auto& [key, field] : value.items()) {
            if (!readKey(node, key, field, path)) return nullptr;
        }
        node->name = node->id.empty() ? path : node->id;
        return node;
    }

    NodeList elements(const json& value, const std::string& path) {
        NodeList list;
        if (!value.is_array()) fail(path, "expected an array");
        for (std::size_t i = 0; value.is_array() && i < value.size() && error_.empty(); ++i) {
            list.push_back(element(value[i], item(path, i)));
        }
        return list;
    }

    bool errors(Node& node, const json& value, const std::string& path) {
        if (!value.is_object()) return fail(path, "expected an object");
        for (const auto& [key, field] : value.items()) {
            if (!readError(node, key, field, member(path, key))) return false;
        }
        return true;
    }

    // Replaces every "#id" below root (and in root itself) by the element it names, then
    // hands the new elements to the application; on a fault, drops them.
    NodePtr finish(NodePtr root) {
        if (error_.empty()) root = resolved(root);
        if (error_.empty()) resolveIn(*app_.root);
        for (const auto& node : nodes_) {
            if (error_.empty()) resolveIn(*node);
        }
        if (!error_.empty()) {
            for (const auto& node : nodes_) tearDown(*node);
            return nullptr;
        }
        app_.nodes.insert(app_.nodes.end(), nodes_.begin(), nodes_.end());
        app_.ids.merge(ids_);
        return root;
    }

    bool fail(const std::string& path, const std::string& what) {
        if (error_.empty()) error_ = path.empty() ? what : path + ": " + what;
        return false;
    }

  private:
    struct Deeper {
        explicit Deeper(int& depth) : depth_(depth) { ++depth_; }
        ~Deeper() { --depth_; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
        int& depth_;
    };

    NodePtr reference(const std::string& id, const std::string& path) {
        auto placeholder = std::make_shared<Node>();
        placeholder->id = id;
        references_[placeholder.get()] = path;
        return placeholder;
    }

    NodePtr resolved(const NodePtr& node) {
        auto reference = references_.find(node.get());
        if (reference == references_.end()) return node;
        if (auto target = ids_.find(node->id); target != ids_.end()) return target->second;
        if (auto target = app_.ids.find(node->id); target != app_.ids.end()) return target->second;
        fail(reference->second, "no element with id \"" + node->id + "\"");
        return node;
    }

    void resolveIn(Node& node) {
        node.attributes.forEach([this](Attribute& attribute) {
            std::visit(Overloaded{
                           [this](NodePtr& element) { element = resolved(element); },
                           [this](NodeList& list) {
                               for (auto& element : list) element = resolved(element);
                           },
                           [](auto&) {},
                       },
                       attribute);
        });
    }

    // `path` is the element's; the key's own path is built only for a fault or for what lies
    // below it, as most keys of a large tree need none.
    bool readKey(const NodePtr& node, const std::string& key, const json& field,
                 const std::string& path) {
        std::string wrong;
        if (auto stringKey = stringKeys().find(key); stringKey != stringKeys().end()) {
            if (field.is_string()) {
                node->attributes[stringKey->second] = field.get_ref<const std::string&>();
            } else {
                wrong = "expected a string";
            }
        } else if (key == "id") {
            wrong = readId(node, field);
        } else if (key == "value") {
            wrong = readValue(*node, field);
        } else if (key == "children") {
            node->attributes["AXChildren"] = elements(field, member(path, key));
            return error_.empty();
        } else if (key == "horizontalScrollBar") {
            return readScrollBar(*node, field, member(path, key));
        } else if (key == "errors") {
            return errors(*node, field, member(path, key));
        } else {
            wrong = "unknown key";
        }
        return wrong.empty() || fail(member(path, key), wrong);
    }

    // What is wrong with the id, or "".
    std::string readId(const NodePtr& node, const json& field) {
        if (!field.is_string() || field.get_ref<const std::string&>().empty()) {
            return "expected a non-empty string";
        }
        node->id = field.get_ref<const std::string&>();
        if (app_.ids.count(node->id) || !ids_.emplace(node->id, node).second) {
            return "duplicate id \"" + node->id + "\"";
        }
        return "";
    }

    // What is wrong with the value, or "".
    static std::string readValue(Node& node, const json& field) {
        if (field.is_number()) {
            node.attributes["AXValue"] = field.get<double>();
        } else if (field.is_string()) {
            node.attributes["AXValue"] = field.get_ref<const std::string&>();
        } else if (field == json{{"number", "nan"}}) {
            node.attributes["AXValue"] = std::numeric_limits<double>::quiet_NaN();
        } else {
            return "expected a number, a string or {\"number\": \"nan\"}";
        }
        return "";
    }

    bool readScrollBar(Node& node, const json& field, const std::string& path) {
        if (field.is_number()) {
            node.attributes["AXHorizontalScrollBar"] = field.get<double>();
            return true;
        }
        if (!field.is_object() && !field.is_string()) {
            return fail(path, "expected an element, \"#id\" or a number");
        }
        NodePtr bar = element(field, path);
        if (bar) node.attributes["AXHorizontalScrollBar"] = bar;
        return error_.empty();
    }

    // Every accessibility error code is negative.
    bool readCode(const json& field, const std::string& path, AXError* code) {
        if (!field.is_number_integer() || field.is_number_unsigned() ||
            field.get<std::int64_t>() >= 0 ||
            field.get<std::int64_t>() < std::numeric_limits<AXError>::min()) {
            return fail(path, "expected a negative error code");
        }
        *code = static_cast<AXError>(field.get<std::int64_t>());
        return true;
    }

    bool readError(Node& node, const std::string& key, const json& field, const std::string& path) {
        if (key == "write") return readCode(field, path, &node.writeError);
        if (key == "pid") return readCode(field, path, &node.pidError);
        if (key == "destroyed") {
            if (!field.is_boolean()) return fail(path, "expected true or false");
            node.destroyed = field.get<bool>();
            return true;
        }
        if (!key.starts_with("AX")) return fail(path, "unknown key");
        if (field == "missing") {
            faultsOf(node)[key] = Fault::missing();
        } else if (field == "wrongType") {
            faultsOf(node)[key] = Fault::wrongKind();
        } else if (field.is_number_integer()) {
            AXError code = 0;
            if (!readCode(field, path, &code)) return false;
            faultsOf(node)[key] = Fault::error(code);
        } else {
            return fail(path, "expected an error code, \"missing\" or \"wrongType\"");
        }
        return true;
    }

    Application& app_;
    NodeList nodes_;
    std::unordered_map<std::string, NodePtr> ids_;   // the new elements that have an id
    std::map<const Node*, std::string> references_;  // placeholder → where it was written
    std::string error_;
    int depth_ = 0;
};

}  // namespace

LoadResult loadTree(Application& app, const json& tree, const std::string& path) {
    Loader loader(app);
    NodePtr root = loader.finish(loader.element(tree, path));
    return {root, loader.error()};
}

std::string loadApplicationKeys(Application& app, const json& application, const std::string& path,
                                bool* unresponsive) {
    Loader loader(app);
    if (!application.is_object()) {
        loader.fail(path, "expected an object");
        return loader.error();
    }
    if (application.contains("windows")) {
        app.root->attributes["AXWindows"] =
            loader.elements(application["windows"], member(path, "windows"));
    }
    if (application.contains("errors") && loader.error().empty()) {
        loader.errors(*app.root, application["errors"], member(path, "errors"));
    }
    if (application.contains("unresponsive") && loader.error().empty()) {
        const json& field = application["unresponsive"];
        if (field.is_boolean()) {
            *unresponsive = field.get<bool>();
        } else {
            loader.fail(member(path, "unresponsive"), "expected true or false");
        }
    }
    loader.finish(app.root);
    return loader.error();
}

}  // namespace tarvello::sim
