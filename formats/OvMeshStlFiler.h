// SPDX-License-Identifier: MIT
// Stereolithography files, binary and ASCII.
//
// Binary layout (little endian): an 80-byte header (ignored when reading, zeros
// when writing), a 32-bit facet count N, then N records of 50 bytes: normal,
// three corners (twelve 32-bit floats in all) and a 16-bit attribute word. A file
// is binary only when its length is exactly 84 + 50 * N; a header that begins
// with "solid" proves nothing, many binary writers put it there.
//
// ASCII layout: a "solid" line, seven fixed lines per facet and "endsolid". The
// reader is positional: it reads the three vertex lines of each facet and looks
// at no other line of the facet.
#pragma once

#include <memory>

#include "OvMeshFiler.h"
#include "OvYesNoQuestion.h"

// Name, extension and abilities shared by the STL filers.
class OvMeshStlBaseFiler : public OvMeshFiler
{
public:
    OvMeshStlBaseFiler();
};

class OvMeshStlBinaryFiler : public OvMeshStlBaseFiler
{
public:
    bool ReadMesh(const std::string& path, OvMesh3d& mesh) override;
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;
};

class OvMeshStlAsciiFiler : public OvMeshStlBaseFiler
{
public:
    bool ReadMesh(const std::string& path, OvMesh3d& mesh) override;
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;
};

// The registered STL filer: reads binary, else ASCII; writes the layout that
// the answer to "Create a binary STL file?" names (Yes = binary).
class OvMeshStlFiler : public OvMeshStlBaseFiler
{
public:
    static constexpr const char* kBinaryQuestion = "Create a binary STL file?";

    explicit OvMeshStlFiler(OvYesNoQuestion askBinary = OvFixedAnswer(true));
    ~OvMeshStlFiler() override;

    bool ReadMesh(const std::string& path, OvMesh3d& mesh) override;
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;

private:
    std::unique_ptr<OvMeshStlBinaryFiler> binaryFiler;
    std::unique_ptr<OvMeshStlAsciiFiler> asciiFiler;
    OvYesNoQuestion askBinary;
};
