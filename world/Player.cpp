// The dog.
#include "world/Player.h"
