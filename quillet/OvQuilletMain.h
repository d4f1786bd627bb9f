// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "OvSkpApi.h"

// One run of Quillet: "/ovi:<input>" "/ovo:<output>" "/ovx:<mode>". With "xyz"
// the input is read as a SketchUp file and the output written as OBJ with
// groups; with "zyx" the input is read as OBJ with groups and the output written
// as a SketchUp file. The extensions are never looked at. Any other mode word,
// or a missing switch, does nothing. A failed conversion leaves no output file.
// Prints nothing and returns 0 in every case. The applications default to this
// platform's SketchUp backend.
int RunQuillet(int argc, const char* const* argv, std::shared_ptr<IOvSkpReaderApplication> reader = nullptr,
               std::shared_ptr<IOvSkpWriterApplication> writer = nullptr);
