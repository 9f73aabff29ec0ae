// ZW_REPLAY_TRACE=1: the recorder and a replay both print every input and the dog after every step
// on stderr, in the same form, so that a run and its replay can be compared line by line (diff) to
// find the step where they part.
#pragma once

#include <cstdint>

#include "world/RunInput.h"

class GameWorld;

namespace replay {

bool traceRuns();
void traceInput(const RunInput& input);
void traceStep(uint32_t step, GameWorld& world);

}  // namespace replay
