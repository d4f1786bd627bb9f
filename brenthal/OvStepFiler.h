// SPDX-License-Identifier: MIT
// STEP (ISO 10303-21) through OpenCASCADE. Shape names travel as the names of
// the shape representations.
#pragma once

#include "OvSolidsFiler.h"

class OvStepFiler : public OvSolidsFiler
{
public:
    // Every root of the file becomes one shape, named after the representation
    // that transfers to that same shape; the file title when there is none.
    bool Read(const std::string& path, OvShapeList& list) override;
    // Every shape is transferred as it is; a shape whose transfer fails is left
    // out and the others are written.
    bool Write(const std::string& path, OvShapeList& list) override;
};
