#include "menu/menu_content.h"

#include "app/system_settings.h"
#include "platform/process.h"

namespace tarvello {

using platform::localized;
using platform::View;

std::vector<View> MenuContent::permissionGroup() const {
    return {platform::text(localized("Accessibility permission required")),
            platform::button(localized("Open Settings…"), openAccessibilitySettings),
            platform::button(localized("Already Switched On? Get Help…"),
                             [model = model_] { model->showHelp(); }),
            platform::divider()};
}

View MenuContent::body() const {
    std::vector<View> rows;
    if (!model_->trusted()) rows = permissionGroup();
    const std::shared_ptr<Model>& model = model_;
    rows.push_back(platform::toggle(localized("Enabled"), model->enabled(),
                                    [model](bool on) { model->setEnabled(on); }));
    rows.push_back(platform::toggle(localized("Launch at Login"), model->launchAtLogin(),
                                    [model](bool on) { model->setLaunchAtLogin(on); }));
    rows.push_back(platform::divider());
    rows.push_back(platform::text(localized("Windows fixed: %lld", {model->fixedCount()})));
    rows.push_back(
        platform::button(localized("Help…"), [model] { model->showHelp(); }));
    rows.push_back(platform::divider());
    rows.push_back(platform::button(localized("Quit Tarvello"), platform::terminateApplication)
                       .keyboardShortcut({"q", platform::kCommandModifier}));
    return platform::vstack(platform::HorizontalAlignment::leading, std::nullopt, std::move(rows));
}

}  // namespace tarvello
