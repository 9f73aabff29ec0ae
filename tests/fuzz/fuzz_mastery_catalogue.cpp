// libFuzzer target: the mastery catalogue ("json/mastery.json") and the values it gives a dog.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "progression/MasteryData.h"
#include "progression/MasteryManager.h"
#include "tests/fuzz/QuietLogs.h"

// The manager is a local, built anew for each input, so a catalogue is loaded into a fresh object
// before any lookup.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zwfuzz::quietLogs();
    const std::string text(reinterpret_cast<const char*>(data), size);
    MasteryManager masteries;
    masteries.loadMasteryDataFromText(text);
    // Ids 0 to 5 are asked for whether or not the text defines them, so lookups of absent ids run
    // too.
    for (int id = 0; id <= 5; ++id) {
        (void)masteries.getMasteryData(id);
        (void)masteries.getMasteryName(id);
        (void)masteries.getCurrentMasteryValue(id);
    }
    eng::AutoreleasePool::instance().clear();
    return 0;
}
