// SPDX-License-Identifier: MIT
// OBJ as a Brenthal format: each mesh group becomes one sewn and fixed shape;
// each shape becomes triangles in the group of its name.
#pragma once

#include "OvSolidsFiler.h"

class OvObjFiler : public OvSolidsFiler
{
public:
    // OBJ errors pass on as OvMeshFilerException.
    bool Read(const std::string& path, OvShapeList& list) override;
    // False, writing nothing, when the shapes give no triangle.
    bool Write(const std::string& path, OvShapeList& list) override;
};
