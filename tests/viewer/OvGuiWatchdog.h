// SPDX-License-Identifier: MIT
// What every GUI test program sets up before the toolkit starts: a desktop of
// its own, and a watchdog that ends a test which runs too long.
#pragma once

#include <chrono>

// The toolkit's surroundings for a test run: settings in memory (no dconf, so
// no session bus is needed or started), no accessibility bus, no portals, only
// local files and mounts, and the recent-files list and caches in a private
// folder that is removed at exit. Call before the toolkit starts.
void OvUsePrivateDesktop();

// The time a GUI test may spend waiting in its main loop for events (with no
// tool of its own running) before the watchdog ends it. A test that waits on
// a dialog nobody answers would otherwise hang until ctest's timeout.
inline constexpr std::chrono::seconds kOvGuiTestLimit {45};

// Appends the watchdog to GoogleTest's listeners: a test that has waited its
// limit ends the program (exit status 1) with its name and the windows still
// open, dialogs first, printed to stderr. VELMORA_GUI_TEST_SECONDS, when set,
// replaces the limit (the watchdog's own test uses a short one). Call from the
// test program's thread before the toolkit starts.
void OvInstallGuiWatchdog(std::chrono::seconds limit = kOvGuiTestLimit);
