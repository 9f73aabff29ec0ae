// What the game asks of the device it runs on, beyond the screen and the speakers: how the player
// points (a touch screen or a mouse, for texts such as "Tap back again to exit"), a short
// vibration, and keeping the screen on while a run goes.
//
// Contract for a backend: every call returns at once and may do nothing where the device has no
// such thing (no vibration motor, a browser without the Wake Lock API); keepScreenOn(false) after
// keepScreenOn(true) gives the screen back to the device's own timeout.
#pragma once

namespace eng {

class DeviceService {
public:
    virtual ~DeviceService() = default;
    // True when the player plays with a touch screen rather than a mouse.
    virtual bool isTouchScreen() const = 0;
    virtual void vibrate(int milliseconds) = 0;
    virtual void keepScreenOn(bool on) = 0;
};

}  // namespace eng
