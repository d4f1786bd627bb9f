// SPDX-License-Identifier: MIT
#include "Ov3dmWriter.h"

#include <cstdio>

#include "OvMeshFiler.h"
#include "OvPath.h"

Ov3dmWriter::Ov3dmWriter(std::string targetPath) : path(std::move(targetPath))
{
    // The stream is opened only when Create succeeded, and a null stream from either step throws.
    if (target.Create(path))
        file = target.OpenStream();
    if (!file)
        throw OvMeshFilerException("Can not write to file.");
    SetModelProperties();
}

Ov3dmWriter::~Ov3dmWriter()
{
    // The stream is closed here only when Write never ran, because Write closes it and sets file
    // to null.
    if (file)
        std::fclose(file);
}

void Ov3dmWriter::SetModelProperties()
{
    Ov3dmProperties& p = model.properties;
    p.applicationName = "Kestrano Application";
    p.applicationUrl = ""; // the maker's web address: none is published
    p.NewRevision();
    p.notes = "This file was made with Kestrano Application from Telvora company.";
    p.notesVisible = true;
    model.settings.unitSystem = 2; // millimetres
    model.settings.absoluteTolerance = 0.001;
    model.settings.angleTolerance = 0.017453292519943295;
    model.settings.relativeTolerance = 0.01;
}

int Ov3dmWriter::AddLayer(const std::string& name)
{
    Ov3dmLayer layer;
    layer.name = name;
    layer.visible = true;
    layer.locked = false;
    // The index is the layer's position counted before it is added, so the first layer gets 0.
    layer.index = static_cast<int>(model.layers.size());
    layer.colour = 0; // black
    model.layers.push_back(layer);
    return layer.index;
}

void Ov3dmWriter::AddMesh(const IOvMesh3d& mesh, int layerIndex)
{
    auto m = std::make_unique<Ov3dmMesh>();
    m->vertices.resize(mesh.VertexCount());
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        const OvPoint3d& p = mesh.Vertex(i);
        m->vertices[i] = {p.x, p.y, p.z};
    }
    m->faces.resize(mesh.FacetCount());
    for (size_t j = 0; j < m->faces.size(); ++j) {
        const OvFacet& f = mesh.Facet(j);
        const auto a = static_cast<int32_t>(f.v[0]), b = static_cast<int32_t>(f.v[1]), c = static_cast<int32_t>(f.v[2]);
        // Triangles are stored as quads whose fourth corner repeats the third.
        m->faces[j] = {{a, b, c, c}};
    }
    Ov3dmObject object;
    object.layerIndex = layerIndex;
    object.geometry = std::move(m);
    model.objects.push_back(std::move(object));
}

bool Ov3dmWriter::Write()
{
    if (!file)
        return false;
    bool ok;
    try {
        ok = model.Write(file);
    } catch (const Ov3dmArchiveError&) {
        ok = false;
    }
    // The stream is closed whether or not writing succeeded. It is then cleared so that neither
    // the destructor nor a second Write (which returns false) closes it again.
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!ok || !closed)
        return false;
    // Only an archive that was fully written and closed is committed over the target.
    return target.Commit();
}

bool Ov3dmWriter::WriteMesh(const IOvMesh3d& mesh)
{
    AddMesh(mesh, AddLayer(GetPathTitle(path)));
    return Write();
}

bool Ov3dmWriter::WriteGroups(const OvMeshModel& meshModel)
{
    // Groups for which GroupMesh gives null get no layer, so the layer indices count only the
    // groups that were written, in GroupNames order.
    for (const std::string& name : meshModel.GroupNames())
        if (const OvSubmesh3d* group = meshModel.GroupMesh(name))
            AddMesh(*group, AddLayer(name));
    return Write();
}
