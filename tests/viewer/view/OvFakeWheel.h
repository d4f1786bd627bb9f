// SPDX-License-Identifier: MIT
#pragma once

// Sends one wheel notch through the X server, as a real wheel would.
bool FakeWheelNotch(bool awayFromUser);
