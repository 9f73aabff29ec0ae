// Sounds and music.
#include "app/GameSound.h"
