#include "platform/desktop/DesktopServices.h"

#include "engine/services/Services.h"
#include "platform/headless/HeadlessServices.h"

namespace eng {

void installDesktopServices() {
    HeadlessServices::installMissing();
}

void uninstallDesktopServices() {
    Services::reset();
}

}  // namespace eng
