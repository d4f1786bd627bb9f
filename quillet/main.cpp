// SPDX-License-Identifier: MIT
// Quillet: converts one file per run between SketchUp and OBJ.
#include "OvQuilletMain.h"
#include "OvTerminationCleanup.h"

int main(int argc, char** argv)
{
    // The viewer's Cancel ends the tool with SIGTERM: its staged output goes too.
    OvTerminationCleanup::Install();
    return RunQuillet(argc, argv);
}
