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
    OvMeshObjFiler objFiler;
    return objFiler.WriteGroups(model, path);
}
