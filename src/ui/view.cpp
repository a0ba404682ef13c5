// The view vocabulary's builders and modifiers; the hosts are each platform's own.

#include "ui/view.h"

namespace tarvello::ui {

namespace {

template <typename Field, typename Value>
View with(View&& view, Field Modifiers::*field, Value&& value) {
    view.modifiers.*field = std::forward<Value>(value);
    return std::move(view);
}

View leaf(ViewKind kind, Text text = {}) {
    View view;
    view.kind = kind;
    view.text = std::move(text);
    return view;
}

View stack(ViewKind kind, std::optional<double> spacing, std::vector<View> children) {
    View view = leaf(kind);
    view.spacing = spacing;
    view.children = std::move(children);
    return view;
}

}  // namespace

View View::font(TextStyle style) && {
    return with(std::move(*this), &Modifiers::font, style);
}
View View::fontWeight(FontWeight weight) && {
    return with(std::move(*this), &Modifiers::weight, weight);
}
View View::monospacedDigit() && {
    return with(std::move(*this), &Modifiers::monospacedDigit, true);
}
View View::foregroundColor(Color color) && {
    return with(std::move(*this), &Modifiers::foreground, color);
}
View View::fixedVerticalSize() && {
    return with(std::move(*this), &Modifiers::fixedVerticalSize, true);
}
View View::padding(EdgeInsets insets) && {
    return with(std::move(*this), &Modifiers::padding, insets);
}
View View::padding(double allEdges) && {
    return with(std::move(*this), &Modifiers::padding,
                EdgeInsets{allEdges, allEdges, allEdges, allEdges});
}
View View::frame(Frame frame) && {
    return with(std::move(*this), &Modifiers::frame, frame);
}
View View::background(RoundedRectangleFill fill) && {
    return with(std::move(*this), &Modifiers::background, fill);
}
View View::opacity(double value) && {
    return with(std::move(*this), &Modifiers::opacity, value);
}
View View::keyboardShortcut(KeyEquivalent key) && {
    return with(std::move(*this), &Modifiers::keyEquivalent, std::move(key));
}

View vstack(HorizontalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children) {
    View view = stack(ViewKind::vstack, spacing, std::move(children));
    view.horizontalAlignment = alignment;
    return view;
}

View hstack(VerticalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children) {
    View view = stack(ViewKind::hstack, spacing, std::move(children));
    view.verticalAlignment = alignment;
    return view;
}

View text(Text text) {
    return leaf(ViewKind::text, std::move(text));
}

View label(Text text, std::string symbolName) {
    View view = leaf(ViewKind::label, std::move(text));
    view.name = std::move(symbolName);
    return view;
}

View image(std::string assetName) {
    View view = leaf(ViewKind::image);
    view.name = std::move(assetName);
    return view;
}

View applicationIconImage() {
    View view = leaf(ViewKind::image);
    view.imageSource = ImageSource::applicationIcon;
    view.resizable = true;
    return view;
}

View button(Text title, std::function<void()> action, ButtonStyle style) {
    View view = leaf(ViewKind::button, std::move(title));
    view.action = std::move(action);
    view.buttonStyle = style;
    return view;
}

View toggle(Text title, bool isOn, std::function<void(bool)> setOn, ToggleStyle style) {
    View view = leaf(ViewKind::toggle, std::move(title));
    view.isOn = isOn;
    view.setOn = std::move(setOn);
    view.toggleStyle = style;
    return view;
}

View divider() {
    return leaf(ViewKind::divider);
}

View spacer(std::optional<double> minLength) {
    View view = leaf(ViewKind::spacer);
    view.minLength = minLength;
    return view;
}

View scrollView(View content) {
    View view = leaf(ViewKind::scrollView);
    view.children.push_back(std::move(content));
    return view;
}

View disclosureGroup(View title, View content) {
    View view = leaf(ViewKind::disclosureGroup);
    view.children.push_back(std::move(title));
    view.children.push_back(std::move(content));
    return view;
}

std::string groupKey(const View& group) {
    return group.children.empty() ? "" : group.children[0].text.key;
}

View link(Text title, std::string url) {
    View view = leaf(ViewKind::link, std::move(title));
    view.url = std::move(url);
    return view;
}

}  // namespace tarvello::ui
