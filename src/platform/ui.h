#pragma once

// Windows and views: the vocabulary the menu and the help window are built from, the menu-bar
// extra, the window host, activation and the application main.
//
// Views are plain values. A view function builds a whole tree from the Model; a host renders
// it and, after each change it observes, evaluates the function again on the next main-queue
// turn and changes its live views only where the new tree differs (ui_diff.h), so focus stays.
// Only what the menu and the help window use exists here.

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace tarvello::platform {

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
// state, by the title's key, while the window lives; groups start closed.
View disclosureGroup(View title, View content);
View link(Text title, std::string url);

// What a host watches: observe(willChange) starts calling willChange before each change of the
// observed state and returns the observation, which ends when the last holder lets it go.
using Observation = std::shared_ptr<void>;
using Observe = std::function<Observation(std::function<void()> willChange)>;

// For hosts: calls render once, on the next main-queue turn after one or more reported changes
// (the observed state is only stored after the notice, and several changes in one turn need
// one render). Rendering stops when the returned observation goes.
Observation renderAfterChanges(const Observe& observe, std::function<void()> render);

// The one scene: an icon in the menu bar with a pull-down menu, there for the application's
// whole life.
struct MenuBarExtra {
    View label;  // the icon: an image with its opacity
    // The menu: a vstack of rows in order (nested stacks flattened). A text is an inert row,
    // a button an item, a toggle an item with a check mark while on, a divider a separator.
    View content;
};

// What a main-menu item sends up the responder chain (terminate:, copy:, selectAll:,
// performClose:, performMiniaturize:): the key window, the view that has the keyboard focus or
// the application itself answers it.
enum class StandardAction { terminate, copy, selectAll, performClose, performMiniaturize };

struct MainMenuItem {
    Text title;
    StandardAction action;
    std::string commandKey;  // the key equivalent, with the Command key
};

// One menu of the main menu; the first is the application menu.
struct MainMenu {
    Text title;
    std::vector<MainMenuItem> items;
};

// The application description handed to runApplication.
struct Application {
    // Evaluated once at start and again on the next main-queue turn after each observed change.
    std::function<MenuBarExtra()> body;
    // Called once, right after the first body().
    Observe observe;
    // The user opened the application again while it runs.
    std::function<void()> reopen;
    // Installed before the event loop runs. An application without a Dock icon never shows it,
    // but its key equivalents work whenever one of its windows is key.
    std::vector<MainMenu> mainMenu;
};

// Shows the menu-bar extra and runs the main event loop until the application terminates, then
// returns 0. On the simulated desktop the scheduler is the event loop: it installs the scene
// and returns at once.
int runApplication(Application application);

// Brings the application and its windows in front of other applications' windows, even when
// another application is active (activateIgnoringOtherApps: on the Mac).
void activateApplication();

struct Point {
    double x = 0;
    double y = 0;
};
struct Size {
    double width = 0;
    double height = 0;
};
struct Rect {
    Point origin;
    Size size;
};

// NSWindowStyleMask and NSBackingStoreType values.
inline constexpr unsigned kWindowStyleMaskTitled = 1u << 0;
inline constexpr unsigned kWindowStyleMaskClosable = 1u << 1;
inline constexpr unsigned kWindowStyleMaskMiniaturizable = 1u << 2;
inline constexpr unsigned kWindowStyleMaskResizable = 1u << 3;
inline constexpr int kBackingStoreBuffered = 2;

// An NSWindow. The holders of the shared pointer keep it alive; closing it by the user only
// hides it while it is not released when closed.
class Window {
  public:
    // initWithContentRect:styleMask:backing:defer:; the window starts hidden.
    static std::shared_ptr<Window> create(Rect contentRect, unsigned styleMask, int backing,
                                          bool defer);
    void setTitle(const std::string& title);
    void setReleasedWhenClosed(bool released);
    void setContentMinSize(Size size);
    // setContentView: with a hosting view of root(). The window evaluates root() again on the
    // next main-queue turn after each change that observe reports, hidden or not, for as long
    // as it lives.
    void setContentView(std::function<View()> root, Observe observe);
    void center();
    void makeKeyAndOrderFront();
    bool isVisible() const;

    struct Impl;
    explicit Window(std::shared_ptr<Impl> impl);

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace tarvello::platform
