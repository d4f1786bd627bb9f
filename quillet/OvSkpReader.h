// SPDX-License-Identifier: MIT
// Reads a SketchUp scene into the triangles of a mesh model: instances into
// their definitions, groups into their contents and the faces of every level,
// each triangle transformed into top-level coordinates and added to the whole
// mesh and to the group named after its layer (the face's own, else the nearest
// enclosing group's or instance's; the empty name when none has one).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "OvMatrix4d.h"
#include "OvMeshModel.h"
#include "OvSkpApi.h"

class OvSkpReader
{
public:
    // application: where scenes come from; null means this platform's
    // (GetSkpReaderApplication).
    explicit OvSkpReader(std::string filePath, std::shared_ptr<IOvSkpReaderApplication> application = nullptr);
    OvSkpReader(const OvSkpReader&) = delete;
    OvSkpReader& operator=(const OvSkpReader&) = delete;

    // The whole read; false when a call of the scene failed (triangles added
    // before the failure stay in the model).
    bool Read(OvMeshModel& target);

private:
    bool ReadEntities(const IOvSkpEntityProvider& provider);
    template <typename Element>
    void ReadNested(const IOvSkpCollection<Element>& elements,
                    OvSkpResult (Element::*inner)(std::shared_ptr<IOvSkpEntityProvider>&) const);
    template <typename Element> void PushElement(const Element& element);
    void PushFace(const IOvSkpFace& face);
    void Pop();
    OvMatrix4d CurrentTransform() const;
    std::shared_ptr<IOvSkpLayer> CurrentLayer() const;
    void AddFace(const IOvSkpFace& face);
    void AddFan(const std::vector<OvSkpPoint>& loop);
    void AddPolygonMesh(const IOvSkpFace& face);
    void AddTriangle(OvSkpPoint a, OvSkpPoint b, OvSkpPoint c);

    std::string path;
    std::shared_ptr<IOvSkpReaderApplication> app;
    // One entry per open level of the walk: its combined transform and its layer
    // (null when the element has none). Holding a layer keeps a reference to it.
    std::vector<OvMatrix4d> matrixStack;
    std::vector<std::shared_ptr<IOvSkpLayer>> layerStack;
    OvMeshModel* model = nullptr;
};
