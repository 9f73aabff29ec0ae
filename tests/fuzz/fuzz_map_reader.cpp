// libFuzzer target: the map data file reader and the line thinning on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "mapgen/MapLevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::RefPtr<MapLevelData> map(new MapLevelData());
    map->release();
    map->parse(text);
    eng::RefVector<LevelLineData*> lines;
    map->getRandomLineData(lines);
    map->getRandomLineData(lines);
    (void)map->toString();
    for (const LevelLineData* line : lines) {
        // A record written back reads back the same.
        LevelLineData again;
        again.parse(line->toString());
        if (again.toString() != line->toString()) __builtin_trap();
    }
    eng::AutoreleasePool::instance().clear();
    return 0;
}
