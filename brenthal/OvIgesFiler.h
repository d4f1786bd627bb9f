// SPDX-License-Identifier: MIT
// IGES through OpenCASCADE. Shape names travel as the 8-character entity labels.
#pragma once

#include "OvSolidsFiler.h"

#include <string>
#include <vector>

class OvIgesFiler : public OvSolidsFiler
{
public:
    // Every transferred root becomes one shape, named after its entity's own
    // name, else the file title; an entity inside a root adds nothing. Roots
    // that are faces make one shape together (a surface model's part), named
    // after the name they all share, else the file title.
    bool Read(const std::string& path, OvShapeList& list) override;
    // Shapes are written as B-rep solids and shells, each labelled with its
    // name (UniqueIgesLabels); a shape that is one face goes out as a shell of
    // that face, so that it is read back as a part of its own.
    bool Write(const std::string& path, OvShapeList& list) override;
};

// The label written for a shape name: its first 8 bytes, the width of the IGES
// label field (OpenCASCADE's writer overruns its buffers on longer labels). A
// multi-byte UTF-8 character is not split.
std::string IgesLabel(const std::string& name);

// The labels for the names of one file, unique within it: a name that fits
// the field is its own label; a longer one is cut (IgesLabel), and when that
// cut is taken already, its end gives way to a number: "LongGro1", "LongGro2".
std::vector<std::string> UniqueIgesLabels(const std::vector<std::string>& names);
