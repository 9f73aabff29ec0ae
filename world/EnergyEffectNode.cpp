// Energy deduction number.
#include "world/EnergyEffectNode.h"
