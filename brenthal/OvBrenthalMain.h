// SPDX-License-Identifier: MIT
#pragma once

// One run of Brenthal: parses the switches, runs the one command they name
// and returns the exit code, always 0. Prints nothing, also when the run fails;
// the caller judges a run only by the output file. Exceptions pass on.
int RunBrenthal(int argc, const char* const* argv);
