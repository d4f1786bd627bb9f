// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a 3DM archive and tessellates what it holds, as the
// filer does, with a small grid limit so that each input stays quick.
#include <algorithm>
#include <memory>

#include "Ov3dmModel.h"
#include "OvFuzzHarness.h"
#include "Ov3dmSurfaceMesher.h"

namespace {

void Tessellate(const Ov3dmSurface& surface, size_t& budget)
{
    const std::unique_ptr<Ov3dmMesh> mesh = MeshNurbsSurface(surface, budget);
    if (!mesh)
        return;
    budget -= std::min(budget, mesh->faces.size() + 1);
    for (const Ov3dmMeshFace& f : mesh->faces)
        for (int32_t v : f.vi)
            if (v < 0 || static_cast<size_t>(v) >= mesh->vertices.size())
                __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ov3dmModel model;
    bool read = false;
    OvFuzzExpectFailures<Ov3dmArchiveError>([&] {
        model.Read(data, size);
        read = true;
    });
    if (!read)
        return 0;
    size_t budget = size_t {1} << 16;
    for (const Ov3dmObject& object : model.objects) {
        if (const auto* surface = dynamic_cast<const Ov3dmSurface*>(object.geometry.get())) {
            Tessellate(*surface, budget);
        } else if (const auto* brep = dynamic_cast<const Ov3dmBrep*>(object.geometry.get())) {
            for (size_t i = 0; i < brep->faceSurface.size(); ++i)
                if (const Ov3dmSurface* s = brep->FaceSurface(i))
                    Tessellate(*s, budget);
        }
    }
    return 0;
}
