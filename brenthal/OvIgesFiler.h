// SPDX-License-Identifier: MIT
// IGES through OpenCASCADE. Shape names travel as the 8-character entity labels.
#pragma once

#include "OvSolidsFiler.h"

#include <string>

class OvIgesFiler : public OvSolidsFiler
{
public:
    bool Read(const std::string& path, OvShapeList& list) override;
    bool Write(const std::string& path, OvShapeList& list) override;
};

// The label written for a shape name: its first 8 bytes, the width of the IGES
// label field (OpenCASCADE's writer overruns its buffers on longer labels). A
// multi-byte UTF-8 character is not split.
std::string IgesLabel(const std::string& name);
