// SPDX-License-Identifier: MIT
// An in-memory SketchUp scene and document behind the interface of OvSkpApi.h,
// for tests. Scenes are built from plain structs; any call can be made to fail
// (by name, on its n-th use) to exercise the callers' failure roads.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OvSkpApi.h"

// Which call fails: the call named `call` ("Group.Transform", "Face.Loops", ...)
// on its `occurrence`-th use (1 = the first). Shared by every object of a scene.
struct OvSkpFailPlan
{
    std::string call;
    int occurrence = 1;
    int seen = 0;
    std::vector<std::string> log; // every call made, in order

    // Records the call; true when it is the one to fail.
    bool Fails(const std::string& name);
};

struct OvSkpMemoryLayer
{
    std::string name;
};

struct OvSkpMemoryFace
{
    std::vector<std::vector<OvSkpPoint>> loops; // outer loop first
    std::vector<std::vector<OvSkpPoint>> polygons; // the polygon mesh of the face
    int32_t flag = 0;
    std::shared_ptr<IOvSkpLayer> layer; // null: no layer
};

struct OvSkpMemoryEntities;

struct OvSkpMemoryGroup
{
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::shared_ptr<IOvSkpLayer> layer;
    bool hasMaterial = false;
    std::shared_ptr<OvSkpMemoryEntities> contents;
};

struct OvSkpMemoryInstance
{
    double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::shared_ptr<IOvSkpLayer> layer;
    bool hasMaterial = false;
    std::shared_ptr<OvSkpMemoryEntities> definition; // may be shared by several instances
};

struct OvSkpMemoryEntities
{
    std::vector<OvSkpMemoryFace> faces;
    std::vector<OvSkpMemoryGroup> groups;
    std::vector<OvSkpMemoryInstance> instances;
};

// A layer object for scenes; the scene's objects hold references to it.
std::shared_ptr<IOvSkpLayer> MakeOvSkpMemoryLayer(const std::string& name);

// A reading application whose documents are scenes registered by path.
class OvSkpMemoryReader : public IOvSkpReaderApplication
{
public:
    explicit OvSkpMemoryReader(std::shared_ptr<OvSkpFailPlan> plan = std::make_shared<OvSkpFailPlan>());
    void AddFile(const std::string& path, std::shared_ptr<OvSkpMemoryEntities> topLevel);
    OvSkpResult Open(const std::string& path, std::shared_ptr<IOvSkpDocument>& document) override;

    std::shared_ptr<OvSkpFailPlan> plan;

private:
    std::map<std::string, std::shared_ptr<OvSkpMemoryEntities>> files;
};

// What a written document holds.
struct OvSkpMemoryWrittenFace
{
    OvSkpPoint corners[3];
    std::string layer;
};

struct OvSkpMemoryWrittenGroup
{
    std::string name;
    std::string layer;
    std::vector<OvSkpMemoryWrittenFace> faces;
};

struct OvSkpMemoryWrittenDocument
{
    std::vector<std::string> layers; // in order of creation, the default layer first
    std::vector<OvSkpMemoryWrittenGroup> groups;
    std::string savedPath; // empty until saved
};

// A writing application; every document it makes is recorded in `documents`.
// Save writes a small text file at the path so that the file exists afterwards.
class OvSkpMemoryWriter : public IOvSkpWriterApplication
{
public:
    explicit OvSkpMemoryWriter(std::shared_ptr<OvSkpFailPlan> plan = std::make_shared<OvSkpFailPlan>());
    std::shared_ptr<IOvSkpWriterDocument> NewDocument() override;

    std::shared_ptr<OvSkpFailPlan> plan;
    std::vector<std::shared_ptr<OvSkpMemoryWrittenDocument>> documents;
};
