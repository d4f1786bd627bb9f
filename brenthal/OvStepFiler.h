// SPDX-License-Identifier: MIT
// Brenthal's STEP filer: reads and writes STEP (ISO 10303-21) files itself,
// through OpenCASCADE, between the file and Brenthal's shape list. Shape names
// travel as the names of the shape representations. (The viewer's
// OvMeshStepFiler never opens a STEP file: it runs Brenthal, and so this class.)
#pragma once

#include "OvSolidsFiler.h"

class OvStepFiler : public OvSolidsFiler
{
public:
    // Every root of the file becomes one shape, named after the representation
    // that transfers to that same shape; the file title when there is none.
    bool Read(const std::string& path, OvShapeList& list) override;
    // Every shape is transferred as it is; a shape whose transfer fails is left
    // out and the others are written. The file is written from the transferred
    // model alone: the list is emptied before the text is made, so that the
    // shapes' memory serves the text (the list is not used after the write).
    bool Write(const std::string& path, OvShapeList& list) override;
};
