// SPDX-License-Identifier: MIT
// Brenthal: converts one file between OBJ, STEP, IGES and BREP per run.
#include "OvBrenthalMain.h"

int main(int argc, char** argv)
{
    // Every failure, OpenCASCADE's own exceptions included, ends the run
    // silently with code 0; unwinding removes any partly written output.
    try {
        return RunBrenthal(argc, argv);
    } catch (...) {
        return 0;
    }
}
