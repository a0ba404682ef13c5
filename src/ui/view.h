#pragma once

// The vocabulary the menu and the help window are built from.
//
// Views are plain values. A view function builds a whole tree from the Model; a host renders
// it and, after each change it observes, evaluates the function again on the next main-queue
// turn and changes its live views only where the new tree differs (view_diff.h), so focus stays.
// Only what the menu and the help window use exists here.

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/text.h"

namespace tarvello::ui {

enum class ViewKind {
    vstack,           // children top to bottom
    hstack,           // children left to right
    text,             // text
    label,            // symbol image `name`, then text
    image,            // the image asset `name`, or the application's icon
    button,           // text; `action` on a click
    toggle,           // text; shows `isOn`, a click calls `setOn(!isOn)`
    divider,          // a separator line (a menu separator in a menu)
    spacer,           // flexible space along the stack, at least `minLength`
    scrollView,       // children[0], scrolling vertically, scroll indicators shown
    disclosureGroup,  // children[0]: its title, a text; children[1]: shown while open
    link,             // text drawn as a link; a click opens `url` through the system
};

enum class HorizontalAlignment { leading, center };          // of a vstack's children
enum class VerticalAlignment { center, firstTextBaseline };  // of an hstack's children
enum class ButtonStyle { automatic, borderedProminent };     // borderedProminent: accent-filled
enum class ToggleStyle { automatic, checkbox };              // automatic: a check mark in a menu
enum class ImageSource { asset, applicationIcon };           // applicationIcon: NSApp's icon image

enum class TextStyle { automatic, title2, headline, callout };
enum class FontWeight { automatic, medium, bold };
// The platform's standard colours; secondary is the dimmed foreground style.
enum class Color { automatic, green, orange, secondary };

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

enum class FrameAlignment { center, leading };

// Unset bounds leave the view its own size along that axis; kInfinity lets it grow.
struct Frame {
    std::optional<double> width = std::nullopt;
    std::optional<double> height = std::nullopt;
    std::optional<double> minWidth = std::nullopt;
    std::optional<double> maxWidth = std::nullopt;
    std::optional<double> minHeight = std::nullopt;
    std::optional<double> maxHeight = std::nullopt;
    FrameAlignment alignment = FrameAlignment::center;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// A rounded rectangle filled with a colour, behind the view.
struct RoundedRectangleFill {
    Color color = Color::automatic;
    double opacity = 1.0;
    double cornerRadius = 0;
    bool continuousCorners = false;  // the smooth corner style
    friend bool operator==(const RoundedRectangleFill&, const RoundedRectangleFill&) = default;
};

inline constexpr unsigned kCommandModifier = 1u << 0;
inline constexpr unsigned kShiftModifier = 1u << 1;
inline constexpr unsigned kOptionModifier = 1u << 2;
inline constexpr unsigned kControlModifier = 1u << 3;

// A menu item's keyboard shortcut: `key` with exactly the modifiers given.
struct KeyEquivalent {
    std::string key;
    unsigned modifiers = kCommandModifier;
    friend bool operator==(const KeyEquivalent&, const KeyEquivalent&) = default;
};

// Font, weight, monospaced digits and foreground colour apply to the view and everything in it
// unless something inside sets its own. The rest wrap the view from the inside out in this
// order: fixed vertical size, padding, frame, background, opacity.
struct Modifiers {
    TextStyle font = TextStyle::automatic;
    FontWeight weight = FontWeight::automatic;
    bool monospacedDigit = false;
    Color foreground = Color::automatic;
    bool fixedVerticalSize = false;  // at its ideal height: texts wrap, never truncate
    std::optional<EdgeInsets> padding;
    std::optional<Frame> frame;
    std::optional<RoundedRectangleFill> background;
    double opacity = 1.0;
    std::optional<KeyEquivalent> keyEquivalent;
};

struct View {
    ViewKind kind = ViewKind::vstack;
    Text text;
    std::string name;
    ImageSource imageSource = ImageSource::asset;
    bool resizable = false;  // an image stretched to its frame, no cap insets
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::center;
    VerticalAlignment verticalAlignment = VerticalAlignment::center;
    std::optional<double> spacing;    // stacks; unset is the platform's default spacing
    std::optional<double> minLength;  // spacers; unset is the platform's default
    ButtonStyle buttonStyle = ButtonStyle::automatic;
    ToggleStyle toggleStyle = ToggleStyle::automatic;
    bool isOn = false;
    std::function<void(bool)> setOn;
    std::function<void()> action;
    std::string url;
    std::vector<View> children;
    Modifiers modifiers;

    View font(TextStyle style) &&;
    View fontWeight(FontWeight weight) &&;
    View monospacedDigit() &&;
    View foregroundColor(Color color) &&;
    View fixedVerticalSize() &&;
    View padding(EdgeInsets insets) &&;
    View padding(double allEdges) &&;
    View frame(Frame frame) &&;
    View background(RoundedRectangleFill fill) &&;
    View opacity(double value) &&;
    View keyboardShortcut(KeyEquivalent key) &&;
};

View vstack(HorizontalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children);
View hstack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View text(Text text);
View label(Text text, std::string symbolName);
View image(std::string assetName);
View applicationIconImage();
View button(Text title, std::function<void()> action, ButtonStyle style = ButtonStyle::automatic);
View toggle(Text title, bool isOn, std::function<void(bool)> setOn,
            ToggleStyle style = ToggleStyle::automatic);
View divider();
View spacer(std::optional<double> minLength = std::nullopt);
View scrollView(View content);
// The title is a text view (it may carry its own font weight). The host keeps each group's open
// state, by the title's localisable key, while the window lives; groups start closed, and a title
// whose arguments change stays open.
View disclosureGroup(View title, View content);
// What a host keeps a disclosure group's open state by: its title's localisable key ("" for a
// group without a title).
std::string groupKey(const View& group);
View link(Text title, std::string url);

// What a host watches: observe(willChange) starts calling willChange before each change of the
// observed state and returns the observation, which ends when the last holder lets it go.
using Observation = std::shared_ptr<void>;
using Observe = std::function<Observation(std::function<void()> willChange)>;

}  // namespace tarvello::ui
