// SPDX-License-Identifier: MIT
// Reads a Wavefront OBJ file through an OvObjDataBuilder: vertices ("v"), faces
// ("f", cut into triangle fans) and groups ("g"); every other statement is read
// over. Keywords are matched without regard to case, "#" starts a comment, and a
// line ending in a backslash continues on the next line.
#pragma once

#include <string>
#include <vector>

#include "CStdioFileEx.h"
#include "OvChunkedArray.h"
#include "OvNumericLocale.h"
#include "OvObjDataBuilder.h"

class OvObjReader : public CStdioFileEx
{
public:
    // Opens the file; throws OvMeshFilerException "Can not open file." when it
    // cannot. Faces outside any group go to a group named after the file's
    // title, or after defaultGroupName when one is given.
    explicit OvObjReader(const std::string& path, const std::string& defaultGroupName = {});

    // Reads the whole file into the builder; true at the end of the file. Throws
    // OvMeshFilerException with the line of the problem; what was added before
    // the problem stays in the builder's target.
    bool Read(OvObjDataBuilder& target);

    std::vector<std::string> currentGroups; // names of the last "g" statement
    std::string defaultGroup; // group of faces read while currentGroups is empty
    std::string keyword; // keyword of the current statement, lower-case
    std::string rest; // the statement's text after the keyword
    // Per "v" statement: its mesh vertex, or OvNoIndex32. While every statement
    // so far made the mesh vertex of its own ordinal (nothing welded or refused
    // in a mesh that started empty, the common case) the table stays empty.
    OvChunkedArray<OvIndex32> vertexIndex;
    size_t vertexCount = 0; // "v" statements read
    bool ordinalsAreVertices = true;
    OvObjDataBuilder* builder = nullptr;

private:
    bool NextStatement();
    void ParseGroup();
    void ParseVertex();
    void ParseFace();
    [[noreturn]] void Fail(const char* message) const;

    OvNumericLocaleGuard numericLocale;
    std::string pending;
    std::vector<OvIndex32> faceVertices;
};
