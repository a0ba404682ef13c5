// Builds simulated elements from element trees as read from their files. Faults that need the
// application (an id it has already, a "#id" it has not) are found here, at the tree's paths.

#include "platform/sim/accessibility_state.h"
#include "platform/sim/json_reader.h"

namespace tarvello::sim {

namespace {

// One load: new elements stay here until every "#id" resolves, so a fault adds nothing.
class Builder {
  public:
    explicit Builder(Application& app) : app_(app) {}

    const std::string& error() const { return error_; }

    // The element; null after a fault. Attributes go in the order the file's keys sort in.
    NodePtr element(const ElementTree& tree, const Node& parent) {
        const int depth = parent.depth + 1;
        if (tree.reference) return reference(*tree.reference, tree.path);
        // Events add levels in pieces, each under the per-load limit; this bounds their sum.
        if (depth > kApplicationDepth) {
            fail(tree.path, "elements nested deeper than " + std::to_string(kApplicationDepth) +
                                " levels in the application");
            return nullptr;
        }
        auto node = std::make_shared<Node>();
        node->pid = app_.root->pid;
        node->depth = depth;
        node->owner = &parent;
        nodes_.push_back(node);
        node->attributes["AXChildren"] = elements(tree.children, *node);
        faults(*node, tree.faults);
        if (tree.horizontalScrollBar) {
            NodePtr bar = element(*tree.horizontalScrollBar, *node);
            if (bar) node->attributes["AXHorizontalScrollBar"] = bar;
        } else if (tree.horizontalScrollBarNumber) {
            node->attributes["AXHorizontalScrollBar"] = *tree.horizontalScrollBarNumber;
        }
        if (!tree.id.empty()) id(node, tree);
        strings(*node, tree);
        if (tree.value) {
            std::visit([&node](const auto& value) { node->attributes["AXValue"] = value; },
                       *tree.value);
        }
        node->name = node->id.empty() ? tree.path : node->id;
        return error_.empty() ? node : nullptr;
    }

    NodeList elements(const std::vector<ElementTree>& trees, const Node& parent) {
        NodeList list;
        for (std::size_t i = 0; i < trees.size() && error_.empty(); ++i) {
            list.push_back(element(trees[i], parent));
        }
        return list;
    }

    static void faults(Node& node, const InjectedFaults& faults) {
        for (const auto& [attribute, fault] : faults.reads) faultsOf(node)[attribute] = fault;
        node.writeError = faults.write;
        node.pidError = faults.pid;
        node.destroyed = faults.destroyed;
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

  private:
    void fail(const std::string& path, const std::string& what) {
        if (error_.empty()) error_ = path + ": " + what;
    }

    void id(const NodePtr& node, const ElementTree& tree) {
        node->id = tree.id;
        if (app_.ids.count(node->id) || !ids_.emplace(node->id, node).second) {
            fail(member(tree.path, "id"), "duplicate id \"" + node->id + "\"");
        }
    }

    static void strings(Node& node, const ElementTree& tree) {
        const std::pair<const char*, const std::optional<std::string>*> attributes[] = {
            {"AXIdentifier", &tree.identifier},
            {"AXOrientation", &tree.orientation},
            {"AXRole", &tree.role},
            {"AXSubrole", &tree.subrole},
        };
        for (const auto& [name, value] : attributes) {
            if (*value) node.attributes[name] = **value;
        }
    }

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

    Application& app_;
    NodeList nodes_;
    std::unordered_map<std::string, NodePtr> ids_;   // the new elements that have an id
    std::map<const Node*, std::string> references_;  // placeholder → where it was written
    std::string error_;
};

}  // namespace

LoadResult loadTree(Application& app, const ElementTree& tree, const Node& parent) {
    Builder builder(app);
    NodePtr root = builder.element(tree, parent);
    root = builder.finish(root);
    return {root, builder.error()};
}

std::string loadApplicationKeys(Application& app, const ApplicationTree& application) {
    Builder builder(app);
    app.root->attributes["AXWindows"] = builder.elements(application.windows, *app.root);
    Builder::faults(*app.root, application.faults);
    builder.finish(app.root);
    return builder.error();
}

}  // namespace tarvello::sim
