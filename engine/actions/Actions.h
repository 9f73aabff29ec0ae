// Every concrete action in one include: timed property actions, instant actions, compounds
// (sequence, spawn, repeat, speed, targeted) and eases.
#pragma once

#include "engine/actions/Action.h"
#include "engine/actions/CompoundActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
