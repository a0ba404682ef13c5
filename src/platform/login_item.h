#pragma once

// The main application's login item (SMAppService.mainAppService).

namespace tarvello::platform {

// SMAppServiceStatus values.
inline constexpr int kLoginItemNotRegistered = 0;
inline constexpr int kLoginItemEnabled = 1;
inline constexpr int kLoginItemRequiresApproval = 2;
inline constexpr int kLoginItemNotFound = 3;

int loginItemStatus();
// registerAndReturnError: / unregisterAndReturnError:; true on success, the error is dropped.
bool registerLoginItem();
bool unregisterLoginItem();

}  // namespace tarvello::platform
