// SPDX-License-Identifier: MIT
// Shared pieces of the Brenthal tests: the measures of OpenCASCADE shapes the
// tests compare, and OpenCASCADE's own command tool as an independent reader.
// Folders, meshes and program runs come from the test-support library.
#pragma once

#include "OvMeshModel.h"
#include "OvRunProgram.h"
#include "OvTestFolder.h"
#include "OvTestMeshes.h"

#include <TopoDS_Shape.hxx>

#include <string>

// Volume of a shape from its faces' orientation (negative for a shape turned inside out).
double ShapeVolume(const TopoDS_Shape& shape);

// Number of sub-shapes of a kind (faces, shells, solids), each counted once.
int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind);

// Runs OpenCASCADE's own command tool in batch mode on a script; its output.
std::string RunDrawScript(const OvTestFolder& folder, const std::string& script);
