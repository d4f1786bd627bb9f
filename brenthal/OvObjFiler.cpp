// SPDX-License-Identifier: MIT
#include "OvObjFiler.h"

#include "OvMeshModel.h"
#include "OvMeshObjFiler.h"
#include "OvMeshSolidConversion.h"

bool OvObjFiler::Read(const std::string& path, OvShapeList& list)
{
    OvMeshModel model;
    OvMeshObjFiler objFiler;
    if (!objFiler.ReadGroups(path, model))
        return false;
    return MeshModelToShapes(model, list);
}

bool OvObjFiler::Write(const std::string& path, OvShapeList& list)
{
    OvMeshModel model;
    ShapesToMeshModel(list, model);
    // Shapes that give no triangle (edges alone, faces without a surface) are
    // a conversion that failed, not an empty model.
    if (model.mesh.FacetCount() == 0)
        return false;
    OvMeshObjFiler objFiler;
    return objFiler.WriteGroups(model, path);
}
