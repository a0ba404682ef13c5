// Writes the fuzz target's seed corpus: each dialog fixture in the byte encoding, and a few
// trees at the edges of the search (a browser at the deepest level and one below it, a cycle
// through children, one browser shared by two dialogs, a sheet out of the windows' reach above a
// chain whose every link lists the next sixteen times).
//
//   tarvello_fuzz_corpus OUTPUT_DIR FIXTURE.json...

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "element_tree.h"

namespace {

using namespace tarvello::fuzz;

class Builder {
  public:
    std::size_t add(const std::string& role, std::vector<std::size_t> children = {}) {
        TreeElement element;
        element.role = role;
        element.children = std::move(children);
        tree.elements.push_back(element);
        return tree.elements.size() - 1;
    }
    // A browser whose one scroll area names its bar both ways, the bar scrolled to the left.
    std::size_t browser() {
        const std::size_t bar = add("AXScrollBar");
        tree.elements[bar].orientation = "AXHorizontalOrientation";
        tree.elements[bar].value = 0.0;
        const std::size_t area = add("AXScrollArea", {bar});
        tree.elements[area].scrollBar = bar;
        return add("AXBrowser", {area});
    }
    std::size_t dialog(std::vector<std::size_t> children) {
        const std::size_t window = add("AXWindow", std::move(children));
        tree.elements[window].subrole = "AXDialog";
        tree.windows.push_back(window);
        return window;
    }

    Tree tree;
};

Tree browserAtLevel(int level) {
    Builder b;
    std::size_t inner = b.browser();
    for (int i = 1; i < level; ++i) inner = b.add("AXGroup", {inner});
    b.dialog({inner});
    return b.tree;
}

// A sheet listed as a window and as its window's child, whose group leads back to the sheet
// before the browser.
Tree cycle() {
    Builder b;
    const std::size_t browser = b.browser();
    const std::size_t group = b.add("AXGroup");
    const std::size_t sheet = b.add("AXSheet", {group});
    b.tree.elements[group].children = {sheet, browser};
    const std::size_t window = b.add("AXWindow", {sheet});
    b.tree.windows = {window, sheet};
    return b.tree;
}

Tree sharedBrowser() {
    Builder b;
    const std::size_t browser = b.browser();
    b.dialog({browser});
    b.dialog({b.add("AXSplitGroup", {browser})});
    return b.tree;
}

// A sheet nine levels below an ordinary window, so the window's search stops above it, and
// below the sheet nine elements that each list the next sixteen times: searched from the
// sheet, path by path, nearly three hundred million visits.
Tree sheetAboveSharedChain() {
    Builder b;
    std::size_t link = b.add("AXGroup");
    for (int i = 1; i < 9; ++i) link = b.add("AXGroup", std::vector<std::size_t>(16, link));
    std::size_t above = b.add("AXSheet", {link});
    for (int i = 0; i < 8; ++i) above = b.add("AXGroup", {above});
    b.tree.windows = {b.add("AXWindow", {above})};
    return b.tree;
}

// The encoded tree; with `notified`, one byte after it that names that element as the one a
// notification brings (decoding ignores the bytes past a tree).
bool write(const std::filesystem::path& file, const Tree& tree,
           std::optional<std::size_t> notified = std::nullopt) {
    Bytes bytes = encode(tree);
    if (notified) bytes.push_back(static_cast<std::uint8_t>(*notified));
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR FIXTURE.json...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path output = argv[1];
    std::filesystem::create_directories(output);
    bool ok = write(output / "browser-at-level-8", browserAtLevel(8)) &&
              write(output / "browser-at-level-9", browserAtLevel(9)) &&
              write(output / "cycle", cycle()) && write(output / "shared-browser", sharedBrowser()) &&
              write(output / "sheet-above-shared-chain", sheetAboveSharedChain(), 9);
    for (int i = 2; i < argc && ok; ++i) {
        const std::filesystem::path fixture = argv[i];
        std::ifstream in(fixture);
        Tree tree;
        const std::string error = fromJson(nlohmann::json::parse(in), &tree);
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", fixture.c_str(), error.c_str());
            return 1;
        }
        ok = write(output / fixture.stem(), tree);
    }
    return ok ? 0 : 1;
}
