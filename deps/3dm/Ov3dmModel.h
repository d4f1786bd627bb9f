// SPDX-License-Identifier: MIT
// A 3DM model as the mesh filer needs it: the layer table, the object table
// (each entry with its layer index and its geometry) and, for writing, the
// properties and settings. Reads archive versions 1 to 8; writes version 4.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Ov3dmArchive.h"
#include "Ov3dmGeometry.h"

struct Ov3dmLayer
{
    std::string name;
    int index = 0; // the stored index; objects refer to the table position
    uint32_t colour = 0; // 0xAABBGGRR, A = transparency
    bool visible = true;
    bool locked = false;
};

struct Ov3dmObject
{
    int layerIndex = 0; // position in the layer table, may be out of range
    std::unique_ptr<Ov3dmGeometry> geometry; // never null: unread kinds are Ov3dmOtherGeometry
};

struct Ov3dmProperties
{
    std::string createdBy;
    std::string lastEditedBy;
    std::tm created {};
    std::tm lastEdited {};
    int revisionCount = 0;
    std::string notes;
    bool notesVisible = false;
    std::string applicationName;
    std::string applicationUrl;
    std::string applicationDetails;

    // Starts a new revision: the first one sets the creation time and author,
    // every one sets the last-edited time and counts.
    void NewRevision();
};

struct Ov3dmSettings
{
    int unitSystem = 2; // millimetres
    double absoluteTolerance = 0.001;
    double angleTolerance = 0.017453292519943295;
    double relativeTolerance = 0.01;
};

class Ov3dmModel
{
public:
    int archiveVersion = 0;
    Ov3dmProperties properties;
    Ov3dmSettings settings;
    std::vector<Ov3dmLayer> layers;
    std::vector<Ov3dmObject> objects;

    // Reads a whole archive, replacing the model's layers and objects. Every
    // length, count and index is checked against its chunk; a malformed archive,
    // a CRC mismatch in a chunk that is decoded in full, or a truncated file
    // throws Ov3dmArchiveError and leaves the layers and objects empty (and
    // the version 0).
    void Read(const uint8_t* data, size_t size);
    void ReadFile(const std::string& path);

    // The version-4 archive of the properties, settings, layers and mesh objects
    // (objects of other kinds are not written). Throws Ov3dmArchiveError when a
    // value does not fit the format.
    std::vector<uint8_t> Serialize() const;
    // Serialize, then write to the open file; false when a write or flush fails.
    bool Write(std::FILE* file) const;
};
