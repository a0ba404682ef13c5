// The simulated renderer: trees as the readable text that tests and tarvello-sim print.

#include <cctype>

#include "platform/sim/ui_control.h"

namespace tarvello::sim {

using ui::View;
using ui::ViewKind;

namespace {

// The symbols come in a fixed order whatever order the bits were given in. Command with "q" gives
// "⌘Q", and shift and command with "q" give "⇧⌘Q".
std::string keyEquivalentText(const ui::KeyEquivalent& key) {
    std::string out;
    if (key.modifiers & ui::kControlModifier) out += "⌃";
    if (key.modifiers & ui::kOptionModifier) out += "⌥";
    if (key.modifiers & ui::kShiftModifier) out += "⇧";
    if (key.modifiers & ui::kCommandModifier) out += "⌘";
    // toupper is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII, hence the cast.
    for (char c : key.key) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

void addMenuRows(const View& view, std::vector<std::string>& rows) {
    switch (view.kind) {
        case ViewKind::vstack:
        case ViewKind::hstack:
            // Stacks add no row of their own: a menu is flat however deeply its items are nested.
            for (const View& child : view.children) addMenuRows(child, rows);
            return;
        case ViewKind::divider:
            rows.push_back("---");
            return;
        case ViewKind::toggle:
            rows.push_back((view.isOn ? "✓ " : "  ") + platform::plainText(view.text));
            return;
        default:
            break;
    }
    std::string row = platform::plainText(view.text);
    // Two spaces set the shortcut apart from the title, so a row without one ends with its title.
    if (view.modifiers.keyEquivalent)
        row += "  " + keyEquivalentText(*view.modifiers.keyEquivalent);
    rows.push_back(row);
}

class WindowRenderer {
  public:
    explicit WindowRenderer(const std::set<std::string>& openGroups) : openGroups_(openGroups) {}

    // One view as lines; an hstack's lines are joined into one.
    std::vector<std::string> lines(const View& view) const {
        switch (view.kind) {
            case ViewKind::vstack:
            case ViewKind::scrollView:
                return childLines(view);
            case ViewKind::hstack:
                // Everything inside an hstack ends up on one line, even the separate lines of a
                // vstack nested in it.
                return joined(childLines(view));
            case ViewKind::disclosureGroup:
                return group(view);
            case ViewKind::spacer:
                // No line at all, rather than an empty one, so a spacer adds no extra gap when an
                // hstack is joined.
                return {};
            default:
                return {leaf(view)};
        }
    }

  private:
    std::vector<std::string> childLines(const View& view) const {
        std::vector<std::string> out;
        for (const View& child : view.children) {
            for (std::string& line : lines(child)) out.push_back(std::move(line));
        }
        return out;
    }

    static std::vector<std::string> joined(const std::vector<std::string>& parts) {
        // An hstack that holds only spacers disappears instead of leaving a blank line.
        if (parts.empty()) return {};
        std::string line;
        // The space goes before a part only once the line has text, so "A" and "B" become "A B"
        // with none at either end.
        for (const std::string& part : parts) line += (line.empty() ? "" : " ") + part;
        return {line};
    }

    std::vector<std::string> group(const View& view) const {
        const std::string title = controlTitle(view);
        if (!groupOpen(view, openGroups_)) return {"▸ " + title};
        std::vector<std::string> out{"▾ " + title};
        // Each group indents all the lines of its content, so the depths add up: content of an
        // open group inside another open group starts with four spaces.
        for (const std::string& line : lines(view.children[1])) out.push_back("  " + line);
        return out;
    }

    static std::string leaf(const View& view) {
        const std::string title = renderRuns(view.text);
        switch (view.kind) {
            case ViewKind::label:
                return "(" + view.name + ") " + title;
            case ViewKind::image:
                // The application's icon has no name to show, so it gets fixed text.
                return view.imageSource == ui::ImageSource::applicationIcon
                           ? "(app icon)"
                           : "(image " + view.name + ")";
            case ViewKind::button:
                return "[" + title + "]";
            case ViewKind::toggle:
                return (view.isOn ? "[x] " : "[ ] ") + title;
            case ViewKind::divider:
                return "----";
            case ViewKind::link:
                return "<" + title + " → " + view.url + ">";
            default:
                return title;
        }
    }

    // A reference, so the renderer must not outlive the set it was given.
    const std::set<std::string>& openGroups_;
};

bool clickable(ViewKind kind) {
    return kind == ViewKind::button || kind == ViewKind::toggle || kind == ViewKind::link ||
           kind == ViewKind::disclosureGroup;
}

// `skip` is shared by the whole recursion, so matches are counted across branches in tree order.
// nullptr means that this branch holds no match left to return.
const View* find(const View& view, const std::string& title,
                 const std::set<std::string>& openGroups, int& skip) {
    // The count goes down only when kind and title both match. With skip 1, the first match sees 1
    // and is passed over, leaving 0, and the second match is returned.
    if (clickable(view.kind) && controlTitle(view) == title && skip-- == 0) return &view;
    if (view.kind == ViewKind::disclosureGroup) {
        // The title child is not searched, since the group itself is what a click on the title
        // hits. The content counts only while the group is open.
        return groupOpen(view, openGroups) ? find(view.children[1], title, openGroups, skip)
                                           : nullptr;
    }
    for (const View& child : view.children) {
        if (const View* found = find(child, title, openGroups, skip)) return found;
    }
    return nullptr;
}

}  // namespace

std::string controlTitle(const View& view) {
    // A group's title is the text of its first child, so a group must have one. Titles carry none
    // of the bold marks that renderRuns adds, so a control is found by its words alone.
    return platform::plainText(view.kind == ViewKind::disclosureGroup ? view.children[0].text
                                                                      : view.text);
}

bool groupOpen(const View& group, const std::set<std::string>& openGroups) {
    // Rendering, search and focus all ask here, so they agree on what is on screen.
    return openGroups.contains(ui::groupKey(group));
}

std::vector<std::string> renderMenu(const View& content) {
    std::vector<std::string> rows;
    addMenuRows(content, rows);
    return rows;
}

std::string renderWindow(const View& root, const std::set<std::string>& openGroups) {
    std::string out;
    // Each line ends with a newline, the last one included; a tree without lines gives an empty
    // string.
    for (const std::string& line : WindowRenderer(openGroups).lines(root)) out += line + "\n";
    return out;
}

std::string renderRuns(const ui::Text& text) {
    std::string out;
    for (const ui::TextRun& run : platform::resolveText(text)) {
        // Each bold run gets its own marks, so two bold runs in a row, a and b, read "**a****b**".
        out += run.bold ? "**" + run.text + "**" : run.text;
    }
    return out;
}

const View* findControl(const View& root, const std::string& title,
                        const std::set<std::string>& openGroups, int skip) {
    // The count arrives by value and find counts down this local copy, so the caller's number is
    // unchanged.
    return find(root, title, openGroups, skip);
}

}  // namespace tarvello::sim
