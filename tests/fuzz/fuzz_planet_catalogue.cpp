// libFuzzer target: the planet catalogue ("json/planet.json") and its member names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "progression/PlanetManager.h"
#include "tests/fuzz/QuietLogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zwfuzz::quietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The manager is a shared instance that outlives the call, so each input is loaded into the
    // same object as the one before it.
    PlanetManager* planets = PlanetManager::instance();
    planets->loadDataFromText(text);
    for (int id : planets->getPlanetList()) {
        (void)planets->getPlanetData(id);
        (void)planets->getPlanetName(id);
    }
    // The start of the raw input doubles as a member name; substr(0, 64) is valid on a shorter or
    // empty text too.
    int id = 0;
    (void)PlanetManager::parsePlanetMemberName(text.substr(0, 64), id);
    eng::AutoreleasePool::instance().clear();
    return 0;
}
