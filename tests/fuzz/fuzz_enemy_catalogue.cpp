// libFuzzer target: the enemy catalogue ("json/enemy.json") and what the factory reads from its
// entries (speed draws, activation conditions, drop settings, debug texts).
#include <cstddef>
#include <cstdint>
#include <string>

#include "actors/EnemyBehaviour.h"
#include "actors/EnemyData.h"
#include "actors/EnemyFactory.h"
#include "engine/core/Ref.h"
#include "tests/fuzz/QuietLogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zwfuzz::quietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    EnemyFactory* factory = EnemyFactory::instance();
    factory->loadDataFromString(text);
    (void)factory->infoEnemyData();
    // Every monster ID a map could name, and a few around them.
    for (int id = -1; id <= 20; ++id) {
        EnemyData* entry = factory->getEnemyDataByType(id);
        if (!entry) continue;
        (void)entry->getSpeedVec();
        (void)entry->getSpeedX();
        (void)entry->getSpeedY();
        (void)entry->toString();
        if (EnemyBehaviour* behaviour = factory->createBehaviourByMonsterID(id)) {
            (void)behaviour->toString();
            (void)behaviour->getRes();
            (void)behaviour->getAlertType();
            if (auto* drop = dynamic_cast<DropStuffBehaviour*>(behaviour)) {
                drop->updateProperty();
                (void)drop->toString();
            }
        }
    }
    eng::AutoreleasePool::instance().clear();
    return 0;
}
