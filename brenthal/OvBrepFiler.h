// SPDX-License-Identifier: MIT
// OpenCASCADE's own BREP text format. It carries no names: a shape read gets
// the file title; one shape is written as itself, several as one compound.
#pragma once

#include "OvSolidsFiler.h"

class OvBrepFiler : public OvSolidsFiler
{
public:
    bool Read(const std::string& path, OvShapeList& list) override;
    bool Write(const std::string& path, OvShapeList& list) override;
};

// False when a table of the BREP text claims more entries than the rest of the
// text could hold.
bool BrepTableCountsFit(const std::string& text);
