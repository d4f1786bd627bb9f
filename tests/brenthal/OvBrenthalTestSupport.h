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
#include <vector>

// One shell of a mesh as Brenthal divides it (DivideIntoSolidShells).
struct OvShellFigures
{
    size_t facets = 0;
    double volume = 0.0; // SignedVolume of the shell
    // Every edge of the shell is used by exactly two of its facets, once in
    // each direction: a closed, consistently oriented surface.
    bool closedBothWays = false;
    // No edge is used twice in the same direction: the facets agree on their
    // orientation, whether or not the shell is closed.
    bool consistent = false;

    friend bool operator<(const OvShellFigures& a, const OvShellFigures& b)
    {
        return a.facets != b.facets ? a.facets < b.facets : a.volume < b.volume;
    }
};

// Two groups: "cube", a cube of 1000 at the origin, and "pair", two separate
// cubes of 1 and 8 beside it.
void AddCubeAndPairGroups(OvMeshModel& model);

// The shells of a mesh, ordered by facet count and then volume.
std::vector<OvShellFigures> ShellFigures(const IOvMesh3d& mesh);

// Volume of a shape from its faces' orientation (negative for a shape turned inside out).
double ShapeVolume(const TopoDS_Shape& shape);

// Number of sub-shapes of a kind (faces, shells, solids), each counted once.
int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind);

// Runs OpenCASCADE's own command tool in batch mode on a script; its output.
std::string RunDrawScript(const OvTestFolder& folder, const std::string& script);
