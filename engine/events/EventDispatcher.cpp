#include "engine/events/EventDispatcher.h"

namespace eng {

EventDispatcher::~EventDispatcher() = default;

}  // namespace eng
