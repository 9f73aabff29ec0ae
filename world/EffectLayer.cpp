// Effect layer.
#include "world/EffectLayer.h"
