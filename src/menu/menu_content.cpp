#include "menu/menu_content.h"

#include "app/system_settings.h"
#include "platform/process.h"

namespace tarvello {

using ui::localized;
using ui::View;

std::vector<View> MenuContent::permissionGroup() const {
    return {ui::text(localized("Accessibility permission required")),
            ui::button(localized("Open Settings…"), openAccessibilitySettings),
            ui::button(localized("Already Switched On? Get Help…"),
                       [model = model_] { model->showHelp(); }),
            ui::divider()};
}

View MenuContent::body() const {
    std::vector<View> rows;
    if (!model_->trusted()) rows = permissionGroup();
    const std::shared_ptr<Model>& model = model_;
    rows.push_back(ui::toggle(localized("Enabled"), model->enabled(),
                              [model](bool on) { model->setEnabled(on); }));
    rows.push_back(ui::toggle(localized("Launch at Login"), model->launchAtLogin(),
                              [model](bool on) { model->setLaunchAtLogin(on); }));
    rows.push_back(ui::divider());
    rows.push_back(ui::text(localized("Windows fixed: %lld", {model->fixedCount()})));
    rows.push_back(ui::button(localized("Help…"), [model] { model->showHelp(); }));
    rows.push_back(ui::divider());
    rows.push_back(ui::button(localized("Quit Tarvello"), platform::terminateApplication)
                       .keyboardShortcut({"q", ui::kCommandModifier}));
    return ui::vstack(ui::HorizontalAlignment::leading, std::nullopt, std::move(rows));
}

}  // namespace tarvello
