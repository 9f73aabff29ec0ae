// libFuzzer target: the update check's answer (the version document a server returns), parsed and
// evaluated as the game does it, with the notice's decision but no scene to show it in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/UpdateChecker.h"
#include "tests/fuzz/QuietLogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zwfuzz::quietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    UpdateChecker* checker = UpdateChecker::instance();
    checker->setClientVersion(45);
    if (checker->parseResponse(text)) {
        (void)checker->info();
        // No GUI file: showPopup logs and shows nothing.
        if (!checker->getDownloadLink().empty()) checker->handleCheckVersion();
    }
    UpdateChecker::destroyInstance();
    return 0;
}
