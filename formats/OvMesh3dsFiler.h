// SPDX-License-Identifier: MIT
// 3D Studio files through lib3ds: every mesh object becomes a group named after
// it (or part of one mesh); writing makes one mesh object with an object node per
// group, split into shells where the format's 16-bit point numbers demand it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Ov3dsDataBuilder.h"
#include "OvMeshFiler.h"

struct Lib3dsFile;

class OvMesh3dsFiler : public OvMeshFiler
{
public:
    OvMesh3dsFiler();

    // True, or throws OvMeshFilerException "Can not open file." (nothing added then).
    bool ReadGroups(const std::string& path, OvMeshModel& model) override;
    bool ReadMesh(const std::string& path, OvMesh3d& mesh) override;
    // False when the file could not be written; the earlier file at the path then stays.
    bool WriteGroups(const OvMeshModel& model, const std::string& path) override;
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override;
};

// Reads the file into the builder: true, or throws "Can not open file.".
bool Read3dsFile(const std::string& path, Ov3dsDataBuilder& builder);

// Builds the lib3ds objects of one write and saves them.
class Ov3dsWriter
{
public:
    // Objects with more facets or vertices than this are split into shells.
    static constexpr size_t kMaxPerMesh = 0x7fff;

    explicit Ov3dsWriter(const std::string& path);
    ~Ov3dsWriter();
    Ov3dsWriter(const Ov3dsWriter&) = delete;
    Ov3dsWriter& operator=(const Ov3dsWriter&) = delete;

    // One object named after the file's title.
    bool SaveMesh(const IOvMesh3d& mesh);
    // One object per group, in the groups' (case-insensitive) name order.
    bool SaveGroups(const OvMeshModel& model);
    // One top-level object node, and one mesh or one mesh per shell under it.
    void AddObject(const IOvMesh3d& mesh, const std::string& name);
    void AddMesh(const IOvMesh3d& mesh, const std::string& name);

    // The name an object is written under: trimmed, without blanks, at most 8 characters.
    static std::string ObjectName(const std::string& name);

private:
    bool Save();
    // The name itself when no earlier object of the file has it (in any case),
    // else the name cut to make room for a numbered tail ("FrontD~1").
    std::string UniqueObjectName(const std::string& name);

    std::set<std::string> usedNames; // names given so far, lower-cased

    std::string path;
    Lib3dsFile* file;
    uint16_t nextNodeId = 1;
};
