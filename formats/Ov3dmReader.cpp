// SPDX-License-Identifier: MIT
#include "Ov3dmReader.h"

#include <sys/stat.h>

#include <new>

#include "OvPath.h"
#include "Ov3dmSurfaceMesher.h"

namespace {

// Surface grids may add up to this many vertices per byte of the file (beyond
// a fixed allowance): generous for real files, a bound for b-reps whose faces
// all reuse one large surface.
constexpr size_t kGridVerticesPerByte = 64;
// For example, a 1,000,000-byte file gets 4,194,304 + 64 · 1,000,000 = 68,194,304 grid vertices
// across all its surfaces.
constexpr size_t kGridAllowance = size_t {1} << 22;

} // namespace

bool Ov3dmReader::Read()
{
    try {
        // Only archive errors and failed allocations become false, and fileSize is then left as it
        // was.
        model.ReadFile(path);
    } catch (const Ov3dmArchiveError&) {
        return false;
    } catch (const std::bad_alloc&) { // a buffer whose stated size cannot be had
        return false;
    }
    struct stat st
    {};
    // A failed stat counts as size 0, so the surface budget is kGridAllowance alone.
    fileSize = ::stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    return true;
}

bool Ov3dmReader::ReadObjects(Ov3dmDataBuilder& target)
{
    builder = &target;
    // The budget is set afresh on each call, so it bounds one pass over the objects.
    gridBudget = kGridAllowance + kGridVerticesPerByte * fileSize;
    const std::string title = GetPathTitle(path);
    const auto layerCount = static_cast<long long>(model.layers.size());
    for (const Ov3dmObject& object : model.objects) {
        const bool known = object.layerIndex >= 0 && object.layerIndex < layerCount;
        // A negative or too-large layer index falls back to the file's title as the group name.
        // The group is set even when the geometry is none of the three handled kinds.
        builder->SetGroup(known ? model.layers[static_cast<size_t>(object.layerIndex)].name : title);
        const Ov3dmGeometry* g = object.geometry.get();
        if (const auto* mesh = dynamic_cast<const Ov3dmMesh*>(g))
            AddMeshTriangles(*mesh);
        else if (const auto* surface = dynamic_cast<const Ov3dmSurface*>(g))
            AddSurfaceTriangles(*surface);
        else if (const auto* brep = dynamic_cast<const Ov3dmBrep*>(g))
            AddBrepFaces(*brep);
    }
    builder = nullptr;
    return true;
}

void Ov3dmReader::AddMeshTriangles(const Ov3dmMesh& mesh)
{
    const auto& V = mesh.vertices;
    const size_t n = V.size();
    const auto inRange = [n](int32_t i) { return i >= 0 && static_cast<size_t>(i) < n; };
    const auto corners = [&V](int32_t a, int32_t b, int32_t c) {
        const Ov3dmFloatPoint &p = V[static_cast<size_t>(a)], &q = V[static_cast<size_t>(b)],
                              &r = V[static_cast<size_t>(c)];
        return std::array<float, 9> {p.x, p.y, p.z, q.x, q.y, q.z, r.x, r.y, r.z};
    };
    for (const Ov3dmMeshFace& f : mesh.faces) {
        // A face with any of its first three indices outside the vertex list is dropped whole,
        // including its quad half.
        if (!inRange(f.vi[0]) || !inRange(f.vi[1]) || !inRange(f.vi[2]))
            continue;
        builder->AddTriangle(corners(f.vi[0], f.vi[1], f.vi[2]));
        // The quad is split along its 0–2 diagonal, and the second half is added only when the
        // fourth index is valid too.
        if (f.IsQuad() && inRange(f.vi[3]))
            builder->AddTriangle(corners(f.vi[0], f.vi[2], f.vi[3]));
    }
}

void Ov3dmReader::AddBrepFaces(const Ov3dmBrep& brep)
{
    for (size_t i = 0; i < brep.faceSurface.size(); ++i)
        if (const Ov3dmSurface* surface = brep.FaceSurface(i))
            AddSurfaceTriangles(*surface);
}

void Ov3dmReader::AddSurfaceTriangles(const Ov3dmSurface& surface)
{
    const std::unique_ptr<Ov3dmMesh> mesh = MeshNurbsSurface(surface, std::min(kOvMaxSurfaceGridVertices, gridBudget));
    if (!mesh)
        return;
    // The budget is reduced by the face count plus one, clamped so the unsigned value stops at
    // zero. Once it reaches zero, every later surface gets maxVertices 0, and MeshNurbsSurface
    // returns null for it.
    gridBudget -= std::min(gridBudget, mesh->faces.size() + 1);
    AddMeshTriangles(*mesh);
}
