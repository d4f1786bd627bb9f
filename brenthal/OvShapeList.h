// SPDX-License-Identifier: MIT
// The one in-memory model of a Brenthal conversion: an ordered list of named
// OpenCASCADE shapes. Every reader fills it and every writer takes it.
#pragma once

#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <map>
#include <string>
#include <vector>

class OvShapeList
{
public:
    // Name to 0-based position; names are compared case-sensitively, so "Body"
    // and "body" are two entries.
    std::map<std::string, size_t> indexByName;
    // The names in the order they were first added; its size is the count.
    std::vector<std::string> names;
    // The shapes in the same order. The sequence is 1-based: position i lies at
    // sequence index i + 1. The repair step replaces shapes in place through it.
    Handle(TopTools_HSequenceOfShape) shapes;

    OvShapeList();

    // A null shape is ignored. A new name is appended. A known name keeps one
    // shape and its first position: a stored compound takes the new shape as a
    // further member, any other stored shape becomes a compound of the stored
    // and the new shape.
    void Add(const TopoDS_Shape& shape, const std::string& name);

    size_t Count() const { return names.size(); }
    // i must be below Count(); otherwise std::out_of_range.
    const std::string& NameAt(size_t i) const { return names.at(i); }
    // i must be below Count(); otherwise Standard_OutOfRange.
    const TopoDS_Shape& ShapeAt(size_t i) const;
};
