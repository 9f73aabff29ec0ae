// libFuzzer target: the suit catalogue ("json/suit.json") and the capsule and passive effects it
// gives at every level.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "progression/SuitData.h"
#include "progression/SuitManager.h"
#include "tests/fuzz/QuietLogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zwfuzz::quietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A manager for this input alone; the suit pointers used in the loop come from it.
    SuitManager suits;
    suits.loadSuitDataFromText(text);
    for (SuitData* suit : suits.getSuitArray()) {
        if (!suit) continue;
        (void)suits.getSuitName(suit->getSuitID());
        // The range starts below 1 on purpose of coverage: -1, 0 and high levels up to 12 are
        // asked for as well.
        for (int level = -1; level <= 12; ++level) {
            // The two getters below take no suit or level, so the choice has to be set before they
            // are called.
            suits.setDogSuitAndLevel(suit->getSuitID(), level);
            int type = 0;
            float value = 0.f;
            suits.getCapsuleItemEffectAndValue(type, value);
            suits.getPassiveSkillAndValue(type, value);
        }
    }
    (void)SuitManager::getEffectTypeByName(text.substr(0, 32));
    eng::AutoreleasePool::instance().clear();
    return 0;
}
