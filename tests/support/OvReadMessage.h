// SPDX-License-Identifier: MIT
// What a reader says about a file: nothing, or the message the user reads.
#pragma once

#include <string>

#include "OvMesh3d.h"
#include "OvMeshFiler.h"

// Reads the file through the filer's ReadMesh (a false result is a test
// failure): "" when it reads, else the ErrorMessage of the OvMeshFilerException
// it throws (with " (Line:%d)" where the line is known).
std::string ReadMeshMessage(OvMeshFiler& filer, const std::string& path, OvMesh3d& mesh);
