// The platform services of the web build (docs/services.md has the interfaces): HTTP through the
// browser's fetch (emscripten's fetch API), links opened in a new tab, the score picture shared
// through the Web Share API where the browser takes files (else downloaded), the pictures folder
// in the in-memory file system, the device's pointer, vibration and screen wake lock. The store is
// closed (platform/headless/ClosedStore.h: no payment backend, so nothing is sold and nothing is
// given for free). Where a browser has no equivalent the headless backends fill the slot, made
// inert: the video providers have no fill, the rating prompt answers nothing.
#pragma once

namespace eng {

void installWebServices();

}  // namespace eng
