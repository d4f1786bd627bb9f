// SPDX-License-Identifier: MIT
// Between triangle meshes and OpenCASCADE shapes: every shell of a mesh group
// becomes one fixed shell of planar triangular faces; a shape becomes triangles
// wound counter-clockwise seen from the side its faces are oriented to.
#pragma once

#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <vector>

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

// One shell of planar faces, one per facet of the mesh (facets with collinear
// or non-finite corners make none), built on the mesh's welded vertices and
// edges: an edge used by exactly two facets is one edge of both faces, an edge
// used once or by three or more facets gives each facet its own. Each face's
// normal follows its facet's winding. Sewn (SewShape) only when such free edges
// exist, then fixed (FixShape).
TopoDS_Shape MakeWeldedShell(const IOvMesh3d& shell);

// The shells of a mesh that bounds solids, as lists of facet numbers ascending,
// the shells in the order of their lowest facet. Facets are edge-connected:
// across an edge that exactly two facets use; across an edge of three or more
// facets (solids touching along an edge, or both sides of a shared wall) only
// pairwise, each facet with the one that bounds the same solid (turning about
// the edge into the facet's inside, the first facet met that runs the edge the
// other way), when both choose each other. So two solids that share an edge
// or a wall, or one inside the other, are separate shells.
std::vector<std::vector<size_t>> DivideIntoSolidShells(const IOvMesh3d& mesh);

// The shells of a mesh (DivideIntoSolidShells), after leaving out repeated
// facets (the same three corners in the same turning order): one shell is
// returned as MakeWeldedShell gives it, several as a compound of those shells,
// none as an empty compound. Different shells are never sewn together,
// whatever they touch.
TopoDS_Shape MeshToShells(const IOvMesh3d& mesh);

// Every group of the model, in the model's name order, becomes one shape of the
// list under the group's name (MeshToShells). A group without facets adds its
// empty compound. True when the list is not empty.
bool MeshModelToShapes(const OvMeshModel& model, OvShapeList& list);

// A compound of every closed shell of the shape (no free edge) as it is, and
// of the open shells and the faces that belong to no shell, all sewn together
// in one SewShape. A closed shell is never sewn with anything.
TopoDS_Shape SewOpenShells(const TopoDS_Shape& shape);

// Every shape of the list (SewOpenShells of it), triangulated with a deflection
// of 0.1 % of its largest extent, adds its triangles to the model's group of
// its name (names differing only in case share one group). Each triangle keeps
// the corner order of the face's triangulation, turned over where the face is
// reversed in its shell. A shape without faces or extent adds no group. The
// list is not changed.
void ShapesToMeshModel(const OvShapeList& list, OvMeshModel& model);
