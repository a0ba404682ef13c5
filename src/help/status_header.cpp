// The help window's first block: what the program is doing, and the one action that fixes it.

#include "app/system_settings.h"
#include "help/help_view.h"

namespace tarvello {

using ui::Color;
using ui::localized;
using ui::View;

namespace {

struct StatusRow {
    const char* symbol;
    ui::Text text;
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
            return ui::button(localized("Open Settings"), openAccessibilitySettings,
                              ui::ButtonStyle::borderedProminent);
        case AppStatus::switchedOff:
            return ui::button(
                localized("Switch On"), [model] { model->setEnabled(true); },
                ui::ButtonStyle::borderedProminent);
        case AppStatus::working:
            break;
    }
    return std::nullopt;
}

}  // namespace

View statusHeader(const std::shared_ptr<Model>& model) {
    StatusRow row = statusRow(*model);
    std::vector<View> elements{
        ui::applicationIconImage().frame({.width = 56, .height = 56}),
        ui::vstack(ui::HorizontalAlignment::leading, 4,
                   {ui::text(localized("Tarvello"))
                        .font(ui::TextStyle::title2)
                        .fontWeight(ui::FontWeight::bold),
                    ui::label(std::move(row.text), row.symbol).foregroundColor(row.color)}),
        ui::spacer()};
    if (auto button = actionButton(model)) elements.push_back(std::move(*button));
    return ui::hstack(ui::VerticalAlignment::center, 14, std::move(elements));
}

}  // namespace tarvello
