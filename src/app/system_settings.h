#pragma once

// The way to the system settings that the menu and the help window both offer.

namespace tarvello {

// Opens the Accessibility page under Privacy & Security in the system settings.
void openAccessibilitySettings();

}  // namespace tarvello
