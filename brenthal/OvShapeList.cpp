// SPDX-License-Identifier: MIT
#include "OvShapeList.h"

#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

OvShapeList::OvShapeList() : shapes(new TopTools_HSequenceOfShape) {}

const TopoDS_Shape& OvShapeList::ShapeAt(size_t i) const
{
    return shapes->Value(static_cast<Standard_Integer>(i + 1));
}

void OvShapeList::Add(const TopoDS_Shape& shape, const std::string& name)
{
    if (shape.IsNull())
        return;
    const auto found = indexByName.find(name);
    if (found == indexByName.end()) {
        indexByName.emplace(name, names.size());
        names.push_back(name);
        shapes->Append(shape);
        return;
    }
    TopoDS_Shape& stored = shapes->ChangeValue(static_cast<Standard_Integer>(found->second + 1));
    TopoDS_Builder builder;
    // A compound that is still free takes the new member in place. A frozen one
    // (shapes read from files, or already placed inside another shape) refuses
    // TopoDS_Builder::Add, so its members move into a fresh compound; iterating
    // with accumulated location and orientation keeps them where they were.
    if (stored.ShapeType() == TopAbs_COMPOUND && stored.Free()) {
        builder.Add(stored, shape);
        return;
    }
    TopoDS_Compound merged;
    builder.MakeCompound(merged);
    if (stored.ShapeType() == TopAbs_COMPOUND) {
        for (TopoDS_Iterator member(stored); member.More(); member.Next())
            builder.Add(merged, member.Value());
    } else {
        builder.Add(merged, stored);
    }
    builder.Add(merged, shape);
    stored = merged;
}
