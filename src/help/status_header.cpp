// The help window's first block: what the program is doing, and the one action that fixes it.

#include "help/help_view.h"
#include "app/system_settings.h"

namespace tarvello {

using platform::Color;
using platform::localized;
using platform::View;

namespace {

struct StatusRow {
    const char* symbol;
    platform::Text text;
    Color color;
};

StatusRow statusRow(const Model& model) {
    switch (model.currentStatus()) {
        case AppStatus::working:
            return {"checkmark.circle.fill",
                    localized("Working · %lld dialogs fixed", {model.fixedCount()}), Color::green};
        case AppStatus::permissionNeeded:
            return {"exclamationmark.triangle.fill", localized("Permission needed"), Color::orange};
        case AppStatus::switchedOff:
            break;
    }
    return {"pause.circle.fill", localized("Switched off"), Color::secondary};
}

std::optional<View> actionButton(const std::shared_ptr<Model>& model) {
    switch (model->currentStatus()) {
        case AppStatus::permissionNeeded:
            return platform::button(localized("Open Settings"), openAccessibilitySettings,
                                    platform::ButtonStyle::borderedProminent);
        case AppStatus::switchedOff:
            return platform::button(
                localized("Switch On"), [model] { model->setEnabled(true); },
                platform::ButtonStyle::borderedProminent);
        case AppStatus::working:
            break;
    }
    return std::nullopt;
}

}  // namespace

View statusHeader(const std::shared_ptr<Model>& model) {
    StatusRow row = statusRow(*model);
    std::vector<View> elements{
        platform::applicationIconImage().frame({.width = 56, .height = 56}),
        platform::vstack(
            platform::HorizontalAlignment::leading, 4,
            {platform::text(localized("Tarvello"))
                 .font(platform::TextStyle::title2)
                 .fontWeight(platform::FontWeight::bold),
             platform::label(std::move(row.text), row.symbol).foregroundColor(row.color)}),
        platform::spacer()};
    if (auto button = actionButton(model)) elements.push_back(std::move(*button));
    return platform::hstack(platform::VerticalAlignment::center, 14, std::move(elements));
}

}  // namespace tarvello
