#pragma once

// The simulated accessibility permission of this program. The grant belongs to the world: it
// carries over a relaunch and may change at any virtual time.

namespace tarvello::sim {

void setTrusted(bool trusted);
// The permission was withdrawn and not granted again: every accessibility request that goes to
// an application fails with kAXErrorAPIDisabled meanwhile.
bool permissionWithdrawn();
// How often the system showed its permission prompt: once for each check with the prompt
// option while the permission is missing.
int promptsShown();

void resetPermission();

}  // namespace tarvello::sim
