// SPDX-License-Identifier: MIT
#include "OvSkpWriter.h"

#include <vector>

namespace OvSkpWriter {

bool WriteModel(const std::string& outputPath, const OvMeshModel& model,
                std::shared_ptr<IOvSkpWriterApplication> application)
{
    try {
        // A null application is replaced by this platform's before any other call, so every later
        // call goes through the same application.
        if (!application)
            application = GetSkpWriterApplication();
        const auto document = application->NewDocument();
        const auto sketchUpModel = document->Model();
        // Groups are written in GroupNames order; an OvSkpException thrown by any group lands in
        // the handler below before Save is reached, so a failing group leaves no saved document.
        for (const std::string& name : model.GroupNames())
            WriteGroup(name, *model.GroupMesh(name), *sketchUpModel);
        document->Save(outputPath);
        return true;
    } catch (const OvSkpException&) {
        return false;
    }
}

void WriteGroup(const std::string& name, const IOvMesh3d& group, IOvSkpWriterModel& sketchUpModel)
{
    const size_t vertexCount = group.VertexCount();
    const size_t facetCount = group.FacetCount();
    // An empty group returns here, before any layer or SketchUp group is made for it.
    if (vertexCount == 0 || facetCount == 0)
        return;
    // TriangleDescriptor narrows vertex numbers to uint32_t, so a count beyond that range is
    // refused by throwing, which WriteModel turns into false.
    if (vertexCount > UINT32_MAX)
        throw OvSkpException("too many vertices in one group");

    const auto layers = sketchUpModel.Layers();
    // An existing layer of the same name is reused rather than added a second time.
    auto layer = layers->Find(name);
    if (!layer)
        layer = layers->Add(name);

    const auto sketchUpGroup = sketchUpModel.Entities()->AddGroup();
    sketchUpGroup->SetLayer(layer);
    const auto entities = sketchUpGroup->Entities();
    sketchUpGroup->SetName(name);

    // Flat x, y, z triples: vertex i sits at 3i to 3i+2, matching the group-local vertex numbers
    // in the facets.
    std::vector<double> vertices;
    vertices.reserve(3 * vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        const OvPoint3d& p = group.Vertex(i);
        vertices.insert(vertices.end(), {p.x, p.y, p.z});
    }
    std::vector<OvSkpFaceDescriptor> faces;
    faces.reserve(facetCount);
    for (size_t j = 0; j < facetCount; ++j)
        faces.push_back(TriangleDescriptor(group.Facet(j), layer));
    entities->AddFaces(vertices, faces);
}

OvSkpFaceDescriptor TriangleDescriptor(const OvFacet& facet, const std::shared_ptr<IOvSkpWriterLayer>& layer)
{
    return {{static_cast<uint32_t>(facet.v[0]), static_cast<uint32_t>(facet.v[1]), static_cast<uint32_t>(facet.v[2])},
            layer};
}

} // namespace OvSkpWriter
