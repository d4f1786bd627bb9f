// SPDX-License-Identifier: MIT
// Kept apart from the other test sources: Xlib's macros (None, Status, ...)
// collide with ordinary names.
#include "OvFakeWheel.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool FakeWheelNotch(bool awayFromUser)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // X buttons 4 and 5 are the wheel turned away from and toward the user.
    const unsigned button = awayFromUser ? 4 : 5;
    const bool sent = XTestFakeButtonEvent(display, button, True, CurrentTime) &&
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}
