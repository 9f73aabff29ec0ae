// Mesa's software GL driver keeps allocations past exit that the leak checker cannot attribute
// (the driver is unloaded by then), so the render tests run without it; the headless tests check
// the game's own leaks. Address and undefined-behaviour checks stay on.
extern "C" int __lsan_is_turned_off() { return 1; }
