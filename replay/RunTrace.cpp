/*
 * Prints a run's inputs and the dog's state to stderr, one line for each, when an environment
 * variable asks for it.
 */
#include "replay/RunTrace.h"

#include <cstdio>
#include <cstdlib>

#include "world/GameWorld.h"
#include "world/Player.h"

namespace replay {

bool traceRuns() {
    // The variable is read once, on the first call. Unset, empty or starting with 0 means off, so
    // "01" is off too.
    static const bool on = [] {
        const char* v = std::getenv("ZW_REPLAY_TRACE");
        return v && *v && *v != '0';
    }();
    return on;
}

void traceInput(const RunInput& input) {
    std::fprintf(stderr, "RUN input %u type %d %.3f %.3f %d\n", input.step, int(input.type), double(input.x),
                 double(input.y), input.value);
}

void traceStep(uint32_t step, GameWorld& world) {
    const Player* dog = world.getPlayer();
    if (!dog) return;
    std::fprintf(stderr, "RUN step %u dog %.3f %.3f state %d effect %d\n", step, double(dog->getPositionX()),
                 double(dog->getPositionY()), int(world.getState()), int(dog->getEffectStatus()));
}

}  // namespace replay
