// libFuzzer target: the dog catalogue ("json/dog.json") and what the dog screens read from it
// (names, unlock conditions and their messages, selection).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "progression/DogData.h"
#include "progression/DogManager.h"
#include "tests/fuzz/QuietLogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zwfuzz::quietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    DogManager* dogs = DogManager::instance();
    dogs->loadDataFromText(text);
    for (int id : dogs->getDogIDList()) {
        (void)dogs->getDogName(id);
        if (DogData* dog = dogs->getDogData(id)) (void)dogs->getUnlockMessage(dog);
    }
    (void)dogs->getDogName(-1);
    eng::AutoreleasePool::instance().clear();
    return 0;
}
