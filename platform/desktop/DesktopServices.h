// The desktop's platform services (engine/services/Services.h), installed when the window opens and
// dropped when it closes. What a desktop player gets is described in docs/services.md.
#pragma once

#include <string>

namespace eng {

// Fills every empty service slot with the desktop backend (or the headless one where the desktop
// has none of its own). With a server URL the leaderboard is the server's (OnlineLeaderboard).
void installDesktopServices(const std::string& serverURL = "");
void uninstallDesktopServices();

}  // namespace eng
