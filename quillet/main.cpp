// SPDX-License-Identifier: MIT
// Quillet: converts one file per run between SketchUp and OBJ.
#include "OvQuilletMain.h"

int main(int argc, char** argv)
{
    return RunQuillet(argc, argv);
}
