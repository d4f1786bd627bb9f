// SPDX-License-Identifier: MIT
#include "OvBrepFiler.h"

#include "OvPath.h"
#include "OvShapeList.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

bool OvBrepFiler::Read(const std::string& path, OvShapeList& list)
{
    TopoDS_Shape shape;
    BRep_Builder builder;
    if (!BRepTools::Read(shape, path.c_str(), builder))
        return false;
    list.Add(shape, GetPathTitle(path));
    return list.Count() > 0;
}

bool OvBrepFiler::Write(const std::string& path, OvShapeList& list)
{
    if (list.Count() == 1)
        return BRepTools::Write(list.ShapeAt(0), path.c_str());
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (size_t i = 0; i < list.Count(); ++i) {
        if (!list.ShapeAt(i).IsNull())
            builder.Add(all, list.ShapeAt(i));
    }
    return BRepTools::Write(all, path.c_str());
}
