// SPDX-License-Identifier: MIT
// Shared pieces of the Brenthal tests: a private folder per test, small meshes
// made in code, and the measures the tests compare.
#pragma once

#include "OvMeshModel.h"

#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

// A fresh folder, removed with its contents when the object goes.
class OvTestFolder
{
public:
    OvTestFolder();
    ~OvTestFolder();
    OvTestFolder(const OvTestFolder&) = delete;
    OvTestFolder& operator=(const OvTestFolder&) = delete;
    // The path of name inside the folder.
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // The names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const;

    std::string path;
};

// The twelve outward-wound triangles of an axis-parallel cube.
std::vector<OvTriangle3d> CubeTriangles(OvPoint3d origin, float size);

// Adds the triangles to the model's mesh and the named group.
void AddGroupTriangles(OvMeshModel& model, const std::string& name, const std::vector<OvTriangle3d>& triangles);

// Signed volume enclosed by a mesh: positive when its facets wind
// counter-clockwise seen from outside.
double SignedVolume(const IOvMesh3d& mesh);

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

// The shells of a mesh, ordered by facet count and then volume.
std::vector<OvShellFigures> ShellFigures(const IOvMesh3d& mesh);

// Volume of a shape from its faces' orientation (negative for a shape turned inside out).
double ShapeVolume(const TopoDS_Shape& shape);

// Number of sub-shapes of a kind (faces, shells, solids), each counted once.
int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind);

// Whole file as text; empty when it can't be read.
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

// Runs a program with exactly these arguments (no shell), its output going to
// the two files; the exit code, or -1 when it did not exit normally. A
// fileSizeLimit above 0 makes every write beyond that many bytes fail (EFBIG).
int RunProgram(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath,
               long fileSizeLimit = 0);

// Runs OpenCASCADE's own command tool in batch mode on a script; its output.
std::string RunDrawScript(const OvTestFolder& folder, const std::string& script);
