// libFuzzer target: the level configuration ("level.json") and a run's walk through its cycles.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "mapgen/MapLevelManager.h"
#include "tests/fuzz/QuietLogs.h"

namespace {
// Collects the speed increases of the run. The total is a long long, so forty int values taken
// from fuzzed input cannot overflow it.
struct Player {
    void increaseSpeed(int value) { total += value; }
    long long total = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zwfuzz::quietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    MapLevelManager* manager = MapLevelManager::instance();
    // These calls are made just for a configuration that was accepted, while the run below follows
    // in both cases.
    if (manager->loadConfigFromString(text)) {
        std::vector<int> maps;
        manager->getMapList(maps);
        for (int planet = 0; planet < 4; ++planet) manager->setMapCycleForPlanet(planet);
        (void)manager->infoSectionData();
        (void)manager->infoCycleData();
    }
    // Play a short run whatever the configuration became.
    Player player;
    manager->setup(300);
    for (int stretch = 0; stretch < 40; ++stretch) {
        // Each round starts from the manager's current distance and sets it 600 further, so the
        // cycle lookups are tried at changing heights.
        const int height = manager->getGeneratedDistance();
        manager->updateMapCycle(height);
        (void)manager->getCurrentCycleInfo()->getMapID(height);
        manager->setGeneratedDistance(height + 600);
        if (manager->needSpeedUp(static_cast<float>(height))) manager->updatePlayerSpeed(&player);
        (void)manager->needNewMap(static_cast<float>(height));
    }
    (void)manager->getCurrentCycleInfo()->toString();
    // Release the autoreleased objects after each input, or they would pile up over a long fuzzing
    // session.
    eng::AutoreleasePool::instance().clear();
    return 0;
}
