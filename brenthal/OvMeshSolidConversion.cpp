// SPDX-License-Identifier: MIT
#include "OvMeshSolidConversion.h"

#include "OvMeshModel.h"
#include "OvShapeList.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_Triangulation.hxx>
#include <ShapeExtend_Status.hxx>
#include <ShapeFix_Shape.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kSewingTolerance = 1e-6;
constexpr double kFixingPrecision = 1e-6;
constexpr double kDeflectionFactor = 0.001;
constexpr double kNormalThreshold = 1e-12;

OvPoint3d ToPoint(const gp_XYZ& p)
{
    return {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
}

// One planar face through the three corners, or a null face. OpenCASCADE's
// builders throw when they fail (coincident corners, for one).
TopoDS_Face MakeTriangleFace(const OvTriangle3d& triangle)
{
    try {
        TopoDS_Vertex corners[3];
        for (int c = 0; c < 3; ++c) {
            const OvPoint3d& p = triangle.p[c];
            corners[c] = BRepBuilderAPI_MakeVertex(gp_Pnt(p.x, p.y, p.z)).Vertex();
        }
        BRepBuilderAPI_MakePolygon polygon(corners[0], corners[1], corners[2], Standard_True);
        if (!polygon.IsDone())
            return {};
        const TopoDS_Wire wire = polygon.Wire();
        if (wire.IsNull())
            return {};
        BRepBuilderAPI_MakeFace face(wire, Standard_False);
        if (!face.IsDone())
            return {};
        return face.Face();
    } catch (const Standard_Failure&) {
        return {};
    }
}

// The linear deflection for a shape: 0.1 % of its largest extent, or 0 when the
// shape has no finite, non-zero extent (meshing refuses a zero deflection).
double DeflectionFor(const Bnd_Box& box)
{
    Standard_Real xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    const double extent = std::max({std::abs(xmax - xmin), std::abs(ymax - ymin), std::abs(zmax - zmin)});
    const double deflection = kDeflectionFactor * extent;
    return std::isfinite(deflection) && deflection > 0.0 ? deflection : 0.0;
}

// The face's outward side at the triangle, as a unit vector (zero when the
// surface has no normal there): the surface normal at the triangle's parameter
// centroid, location and face reversal included. A face without surface or
// parameters falls back to the triangle's own winding, reversed with the face.
gp_Vec OrientationAt(const TopoDS_Face& face, const BRepGProp_Face* surface, const Poly_Triangulation& mesh,
                     const Standard_Integer nodes[3], const gp_Pnt corners[3])
{
    gp_Vec direction;
    if (surface != nullptr && mesh.HasUVNodes()) {
        gp_XY centroid(0.0, 0.0);
        for (int c = 0; c < 3; ++c)
            centroid += mesh.UVNode(nodes[c]).XY();
        centroid /= 3.0;
        gp_Pnt point;
        surface->Normal(centroid.X(), centroid.Y(), point, direction);
    } else {
        direction = gp_Vec(corners[0], corners[1]).Crossed(gp_Vec(corners[0], corners[2]));
        if (face.Orientation() == TopAbs_REVERSED)
            direction.Reverse();
    }
    const double length = direction.Magnitude();
    return length > 0.0 && std::isfinite(length) ? direction / length : gp_Vec(0.0, 0.0, 0.0);
}

// Adds one triangle wound counter-clockwise seen from the orientation side.
void AddOrientedTriangle(OvMeshModel& model, OvSubmesh3d& group, const OvPoint3d corners[3],
                         const OvPoint3d& orientation)
{
    const OvPoint3d& p1 = corners[0];
    const OvPoint3d& p2 = corners[1];
    const OvPoint3d& p3 = corners[2];
    const OvPoint3d n = TriangleNormal({{p1, p2, p3}});
    const double facing = double(n.x) * orientation.x + double(n.y) * orientation.y + double(n.z) * orientation.z;
    const OvTriangle3d triangle = facing < kNormalThreshold ? OvTriangle3d {{p1, p3, p2}} : OvTriangle3d {{p1, p2, p3}};
    const size_t facet = model.mesh.AddTriangle(triangle);
    if (facet != OvNoIndex)
        group.AddParentFacet(facet);
}

// Walks the triangulation face by face in the shape's order.
void AddShapeTriangles(const TopoDS_Shape& shape, OvMeshModel& model, OvSubmesh3d& group)
{
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        const TopoDS_Face& face = TopoDS::Face(explorer.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
        if (mesh.IsNull())
            continue;
        const gp_Trsf placement = location.Transformation();
        // Faces without a surface (triangulation only) have no normals to ask.
        const bool hasSurface = !BRep_Tool::Surface(face).IsNull();
        BRepGProp_Face surface;
        if (hasSurface)
            surface.Load(face);
        for (Standard_Integer t = 1; t <= mesh->NbTriangles(); ++t) {
            Standard_Integer nodes[3];
            mesh->Triangle(t).Get(nodes[0], nodes[1], nodes[2]);
            // A triangulation read from a file may name nodes it does not have.
            const Standard_Integer nodeCount = mesh->NbNodes();
            if (std::any_of(std::begin(nodes), std::end(nodes),
                            [&](Standard_Integer n) { return n < 1 || n > nodeCount; }))
                continue;
            gp_Pnt corners[3];
            OvPoint3d points[3];
            for (int c = 0; c < 3; ++c) {
                corners[c] = mesh->Node(nodes[c]).Transformed(placement);
                points[c] = ToPoint(corners[c].XYZ());
            }
            const gp_Vec orientation = OrientationAt(face, hasSurface ? &surface : nullptr, *mesh, nodes, corners);
            AddOrientedTriangle(model, group, points, ToPoint(orientation.XYZ()));
        }
    }
}

} // namespace

TopoDS_Shape SewShape(const TopoDS_Shape& shape)
{
    BRepBuilderAPI_Sewing sewing(kSewingTolerance, Standard_True, Standard_True, Standard_True, Standard_False);
    sewing.Init(kSewingTolerance, Standard_True, Standard_True, Standard_True, Standard_False);
    sewing.Load(shape);
    sewing.Perform();
    const TopoDS_Shape& sewn = sewing.SewedShape();
    return sewn.IsNull() ? shape : sewn;
}

TopoDS_Shape FixShape(const TopoDS_Shape& shape)
{
    ShapeFix_Shape fix(shape);
    fix.SetPrecision(kFixingPrecision);
    fix.Perform();
    return fix.Status(ShapeExtend_DONE) ? fix.Shape() : shape;
}

TopoDS_Shape SewAndFixShape(const TopoDS_Shape& shape)
{
    return FixShape(SewShape(shape));
}

TopoDS_Shape MakeFacetCompound(const IOvMesh3d& mesh)
{
    TopoDS_Builder builder;
    TopoDS_Compound faces;
    builder.MakeCompound(faces);
    for (size_t j = 0; j < mesh.FacetCount(); ++j) {
        const OvTriangle3d triangle = mesh.Triangle(j);
        // OpenCASCADE builds a face even on collinear corners; a facet that a
        // mesh would not admit (degenerate or not finite) makes no face.
        if (!IsAdmissible(triangle))
            continue;
        const TopoDS_Face face = MakeTriangleFace(triangle);
        if (!face.IsNull())
            builder.Add(faces, face);
    }
    return faces;
}

bool MeshModelToShapes(const OvMeshModel& model, OvShapeList& list)
{
    for (const std::string& name : model.GroupNames())
        list.Add(SewAndFixShape(MakeFacetCompound(*model.GroupMesh(name))), name);
    return list.Count() > 0;
}

void ShapesToMeshModel(const OvShapeList& list, OvMeshModel& model)
{
    for (size_t i = 0; i < list.Count(); ++i) {
        const TopoDS_Shape sewn = SewShape(list.ShapeAt(i));
        if (sewn.IsNull())
            continue;
        Bnd_Box box;
        BRepBndLib::Add(sewn, box, Standard_True);
        if (box.IsVoid())
            continue;
        const double deflection = DeflectionFor(box);
        if (deflection > 0.0)
            BRepMesh_IncrementalMesh(sewn, deflection, Standard_False, 0.5, Standard_False);
        OvSubmesh3d* group = model.Group(list.NameAt(i));
        model.currentGroup = group;
        if (deflection > 0.0)
            AddShapeTriangles(sewn, model, *group);
    }
}
