// Game models.
#include "actors/GameModel.h"
