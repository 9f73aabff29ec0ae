// Fuzz target for the stored dog strings ("zigwalk.unlockDog" and "zigwalk.newDog"): any text must
// decode without a crash, and what was read must encode and decode to the same states.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "progression/DogManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::map<int, DogManager::UnlockStatus> statuses;
    DogManager::decodeUnlockData(text, statuses);
    for (const auto& entry : statuses)
        if (entry.second < DogManager::DogLocked || entry.second > DogManager::DogUnlocked) std::abort();
    std::map<int, DogManager::UnlockStatus> again;
    if (!DogManager::decodeUnlockData(DogManager::encodeUnlockData(statuses), again) || again != statuses)
        std::abort();

    std::vector<int> dogs;
    DogManager::decodeNewDogList(text, dogs);
    std::vector<int> dogsAgain;
    if (!DogManager::decodeNewDogList(DogManager::encodeNewDogList(dogs), dogsAgain) || dogsAgain != dogs)
        std::abort();
    return 0;
}
