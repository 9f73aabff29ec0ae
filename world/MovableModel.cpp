// Line-following movement.
#include "world/MovableModel.h"
