#include "app/system_settings.h"

#include "platform/workspace.h"

namespace tarvello {

void openAccessibilitySettings() {
    // Nothing is shown when the settings do not open, so the result is not looked at.
    platform::openURL(
        "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_"
        "Accessibility");
}

}  // namespace tarvello
