// SPDX-License-Identifier: MIT
// Writes Wavefront OBJ files: a header, then per mesh its vertices and triangle
// faces, with a "g" line before each group of a model.
#pragma once

#include <string>

#include "CStdioFileEx.h"
#include "IOvMesh3d.h"
#include "OvMeshModel.h"
#include "OvNumericLocale.h"

class OvObjWriter : public CStdioFileEx
{
public:
    // Starts the file and writes the header; throws OvMeshFilerException
    // "Can not write to file." when the file cannot be created. Nothing replaces
    // the target before Close() succeeds.
    explicit OvObjWriter(const std::string& path);

    // The mesh's vertices and faces; face numbers continue after the vertices
    // already written. Throws OvFileException when a write fails.
    bool WriteMesh(const IOvMesh3d& mesh);
    // Every group in name order, each as "g <name>" and its own vertices and faces.
    bool WriteGroups(const OvMeshModel& model);

    // The name as a "g" line writes it: trimmed, lower-cased, and with every blank
    // (and "#", which would start a comment, and a final backslash, which would
    // join the next line) replaced by "_".
    static std::string GroupLineName(const std::string& name);

    size_t vertexOffset = 0; // vertices written so far

private:
    OvNumericLocaleGuard numericLocale;
};
