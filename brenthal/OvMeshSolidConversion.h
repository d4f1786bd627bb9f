// SPDX-License-Identifier: MIT
// Between triangle meshes and OpenCASCADE shapes: a mesh group becomes one
// sewn and fixed shape of planar triangular faces; a shape becomes triangles
// wound counter-clockwise seen from the side its faces are oriented to.
#pragma once

#include <TopoDS_Shape.hxx>

class IOvMesh3d;
class OvMeshModel;
class OvShapeList;

// Sews faces within 1e-6 into shells; the input itself when sewing gives nothing.
TopoDS_Shape SewShape(const TopoDS_Shape& shape);
// ShapeFix_Shape at precision 1e-6; the input itself when nothing was fixed.
TopoDS_Shape FixShape(const TopoDS_Shape& shape);
// FixShape(SewShape(shape)).
TopoDS_Shape SewAndFixShape(const TopoDS_Shape& shape);

// A compound of one planar face per facet, each with its own vertices and
// edges (nothing shared yet). A facet with collinear or non-finite corners
// makes no face.
TopoDS_Shape MakeFacetCompound(const IOvMesh3d& mesh);

// Every group of the model, in the model's name order, becomes one shape of the
// list under the group's name: a compound of one planar face per facet, sewn
// and fixed (SewAndFixShape of MakeFacetCompound). A group without facets adds
// its empty compound. True when the list is not empty.
bool MeshModelToShapes(const OvMeshModel& model, OvShapeList& list);

// Every shape of the list, sewn and triangulated with a deflection of 0.1 % of
// its largest extent, adds its triangles to the model's group of its name
// (names differing only in case share one group). A shape that sews to nothing
// or has no extent adds no group. The list is not changed.
void ShapesToMeshModel(const OvShapeList& list, OvMeshModel& model);
