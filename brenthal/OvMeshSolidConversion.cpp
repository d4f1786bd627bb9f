// SPDX-License-Identifier: MIT
#include "OvMeshSolidConversion.h"

#include "OvEdgeGraph.h"
#include "OvFacetForest.h"
#include "OvMeshModel.h"
#include "OvShapeList.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Poly_Triangulation.hxx>
#include <ProjLib.hxx>
#include <ShapeExtend_Status.hxx>
#include <ShapeFix_Shape.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <span>
#include <type_traits>
#include <vector>

namespace {

constexpr double kSewingTolerance = 1e-6;
constexpr double kFixingPrecision = 1e-6;
constexpr double kDeflectionFactor = 0.001;
// Vertices, edges and faces built from mesh points sit exactly on their
// geometry; the library's confusion distance is their tolerance.
constexpr double kBuildTolerance = 1e-7;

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

// True when some edge of the shape bounds one face only. A seam (used twice by
// its face) and a degenerate edge at a pole are not free.
bool HasFreeEdge(const TopoDS_Shape& shape)
{
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    for (Standard_Integer i = 1; i <= facesOfEdge.Extent(); ++i) {
        if (facesOfEdge(i).Extent() == 1 && !BRep_Tool::Degenerated(TopoDS::Edge(facesOfEdge.FindKey(i))))
            return true;
    }
    return false;
}

// The facets of mesh as a view of it, leaving out every facet whose corners
// repeat an earlier facet's in the same turning order. A facet with the same
// corners turning the other way stays: it is the other side of a wall that two
// solids share.
OvSubmesh3d WithoutRepeatedFacets(const IOvMesh3d& mesh)
{
    std::vector<std::pair<std::array<size_t, 3>, size_t>> keys;
    keys.reserve(mesh.FacetCount());
    for (size_t j = 0; j < mesh.FacetCount(); ++j) {
        const OvFacet& f = mesh.Facet(j);
        // Rotated to start at the lowest corner, which keeps the turning order.
        const int first = f.v[0] <= f.v[1] && f.v[0] <= f.v[2] ? 0 : (f.v[1] <= f.v[2] ? 1 : 2);
        keys.push_back({{f.v[first], f.v[(first + 1) % 3], f.v[(first + 2) % 3]}, j});
    }
    std::sort(keys.begin(), keys.end());
    std::vector<bool> repeated(mesh.FacetCount(), false);
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].first == keys[i - 1].first)
            repeated[keys[i].second] = true;
    }
    OvSubmesh3d unique(const_cast<IOvMesh3d*>(&mesh));
    unique.Reserve(mesh.FacetCount());
    for (size_t j = 0; j < mesh.FacetCount(); ++j) {
        if (!repeated[j])
            unique.AddParentFacet(j);
    }
    return unique;
}

// The facet across a crowded edge (three or more facets) that bounds the same
// solid as facet `facet` does: turning about the edge from the facet into the
// solid's inside (against the facet's normal), the first facet met that runs
// the edge the other way. A facet lying in the same half-plane, such as the
// other side of a shared wall, is met last. OvNoIndex when there is none.
struct OvEdgeSide
{
    size_t facet;
    bool forward; // runs the edge from its lower to its higher vertex
};

std::vector<size_t> PartnersAcrossEdge(const IOvMesh3d& mesh, size_t low, size_t high,
                                       const std::vector<OvEdgeSide>& sides)
{
    const auto point = [&mesh](size_t v) {
        const OvPoint3d& p = mesh.Vertex(v);
        return gp_XYZ(p.x, p.y, p.z);
    };
    const gp_XYZ origin = point(low);
    gp_XYZ axis = point(high) - origin;
    axis.Normalize();
    std::vector<double> angle(sides.size(), 0.0), inward(sides.size(), 0.0);
    gp_XYZ across, up;
    for (size_t i = 0; i < sides.size(); ++i) {
        const OvFacet& f = mesh.Facet(sides[i].facet);
        size_t third = f.v[0];
        for (const size_t v : f.v)
            if (v != low && v != high)
                third = v;
        gp_XYZ out = point(third) - origin;
        out -= axis * out.Dot(axis);
        const gp_XYZ normal = (point(f.v[1]) - point(f.v[0])).Crossed(point(f.v[2]) - point(f.v[0]));
        if (out.Modulus() == 0.0 || normal.Modulus() == 0.0)
            continue;
        out.Normalize();
        if (i == 0) {
            across = out;
            up = axis.Crossed(across);
        }
        angle[i] = std::atan2(out.Dot(up), out.Dot(across));
        // +1 when the inside lies towards growing angles, -1 the other way.
        const double turn = -axis.Crossed(out).Dot(normal);
        inward[i] = turn > 0.0 ? 1.0 : (turn < 0.0 ? -1.0 : 0.0);
    }
    constexpr double kFullTurn = 2.0 * M_PI;
    std::vector<size_t> partner(sides.size(), OvNoIndex);
    for (size_t i = 0; i < sides.size(); ++i) {
        if (inward[i] == 0.0)
            continue;
        double nearest = 2.0 * kFullTurn;
        for (size_t j = 0; j < sides.size(); ++j) {
            if (j == i || inward[j] == 0.0 || sides[j].forward == sides[i].forward)
                continue;
            double turn = std::fmod(inward[i] * (angle[j] - angle[i]) + 2.0 * kFullTurn, kFullTurn);
            if (turn <= 1e-12)
                turn += kFullTurn;
            if (turn < nearest) {
                nearest = turn;
                partner[i] = j;
            }
        }
    }
    return partner;
}

// True when a corner repeats: such a facet runs one edge twice.
bool HasRepeatedCorner(const OvFacet& f)
{
    return f.v[0] == f.v[1] || f.v[1] == f.v[2] || f.v[2] == f.v[0];
}

// Builds planar triangular faces that share their vertices and, where exactly
// two faces meet, their edge. Every edge is a straight line from its lower to
// its higher vertex number, parameterised by length; on each face it gets the
// same line in the face's plane, whose axes are orthonormal, so the two
// parameterisations agree.
class OvWeldedFaceBuilder
{
public:
    explicit OvWeldedFaceBuilder(const IOvMesh3d& shell) : shell(shell), vertices(shell.VertexCount()) {}

    TopoDS_Shape Build()
    {
        std::vector<size_t> facets;
        facets.reserve(shell.FacetCount());
        for (size_t j = 0; j < shell.FacetCount(); ++j) {
            // A facet that a mesh would not admit (degenerate or not finite) makes no face.
            if (IsAdmissible(shell.Triangle(j)))
                facets.push_back(j);
        }
        // The sides of the faces, sorted by their two vertices: equal
        // neighbours share an edge.
        struct Side
        {
            size_t low, high, side;
            bool operator<(const Side& other) const
            {
                return low != other.low ? low < other.low
                                        : (high != other.high ? high < other.high : side < other.side);
            }
        };
        std::vector<Side> sides;
        sides.reserve(3 * facets.size());
        for (size_t i = 0; i < facets.size(); ++i) {
            const OvFacet& f = shell.Facet(facets[i]);
            for (size_t k = 0; k < 3; ++k) {
                const size_t a = f.v[k], b = f.v[(k + 1) % 3];
                sides.push_back({std::min(a, b), std::max(a, b), 3 * i + k});
            }
        }
        std::sort(sides.begin(), sides.end());
        std::vector<size_t> sideEdge(sides.size());
        for (size_t i = 0; i < sides.size();) {
            size_t end = i + 1;
            while (end < sides.size() && sides[end].low == sides[i].low && sides[end].high == sides[i].high)
                ++end;
            if (end - i == 2) {
                sideEdge[sides[i].side] = sideEdge[sides[i + 1].side] = edges.size();
                edges.push_back(MakeEdge(sides[i].low, sides[i].high));
            } else {
                // Used once, or by three or more faces: each side keeps its own edge.
                for (size_t s = i; s < end; ++s) {
                    sideEdge[sides[s].side] = edges.size();
                    edges.push_back(MakeEdge(sides[s].low, sides[s].high));
                }
                freeEdges = true;
            }
            i = end;
        }

        TopoDS_Shell result;
        builder.MakeShell(result);
        for (size_t i = 0; i < facets.size(); ++i)
            builder.Add(result, MakeFace(shell.Facet(facets[i]), &sideEdge[3 * i]));
        result.Closed(!freeEdges && !facets.empty());
        return result;
    }

    // True when some edge has one face or more than two.
    bool freeEdges = false;

private:
    gp_Pnt Point(size_t v) const
    {
        const OvPoint3d& p = shell.Vertex(v);
        return gp_Pnt(p.x, p.y, p.z);
    }

    const TopoDS_Vertex& VertexAt(size_t v)
    {
        if (vertices[v].IsNull())
            builder.MakeVertex(vertices[v], Point(v), kBuildTolerance);
        return vertices[v];
    }

    struct LineEdge
    {
        TopoDS_Edge edge;
        size_t from, to;
        double length;
    };

    LineEdge MakeEdge(size_t from, size_t to)
    {
        const gp_Vec along(Point(from), Point(to));
        LineEdge line {TopoDS_Edge(), from, to, along.Magnitude()};
        builder.MakeEdge(line.edge, new Geom_Line(Point(from), gp_Dir(along)), kBuildTolerance);
        builder.Add(line.edge, VertexAt(from).Oriented(TopAbs_FORWARD));
        builder.Add(line.edge, VertexAt(to).Oriented(TopAbs_REVERSED));
        builder.Range(line.edge, 0.0, line.length);
        return line;
    }

    // The face on the facet's plane, its normal along the facet's winding.
    TopoDS_Face MakeFace(const OvFacet& facet, const size_t* sideEdges)
    {
        const gp_Pnt corner[3] = {Point(facet.v[0]), Point(facet.v[1]), Point(facet.v[2])};
        const gp_Vec normal = gp_Vec(corner[0], corner[1]).Crossed(gp_Vec(corner[0], corner[2]));
        const gp_Pln plane(gp_Ax3(corner[0], gp_Dir(normal), gp_Dir(gp_Vec(corner[0], corner[1]))));
        TopoDS_Face face;
        builder.MakeFace(face, new Geom_Plane(plane), kBuildTolerance);
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        for (size_t k = 0; k < 3; ++k) {
            const LineEdge& line = edges[sideEdges[k]];
            const gp_Pnt2d start = ProjLib::Project(plane, Point(line.from));
            const gp_Pnt2d end = ProjLib::Project(plane, Point(line.to));
            const gp_Vec2d along(start, end);
            if (along.Magnitude() > 0.0) {
                builder.UpdateEdge(line.edge, new Geom2d_Line(start, gp_Dir2d(along)), face, kBuildTolerance);
                builder.Range(line.edge, face, 0.0, line.length);
            }
            const bool forward = facet.v[k] == line.from;
            builder.Add(wire, line.edge.Oriented(forward ? TopAbs_FORWARD : TopAbs_REVERSED));
        }
        wire.Closed(Standard_True);
        builder.Add(face, wire);
        return face;
    }

    const IOvMesh3d& shell;
    BRep_Builder builder;
    std::vector<TopoDS_Vertex> vertices;
    std::vector<LineEdge> edges;
};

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

// Adds the triangles of every face in the triangulation's own corner order,
// which follows the face's surface; a face reversed in its shell, or placed by
// a mirroring location, turns them over. Faces without a surface (a
// triangulation alone) are taken the same way: their triangles are all there is.
void AddShapeTriangles(const TopoDS_Shape& shape, OvMeshModel& model, OvSubmesh3d& group)
{
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        const TopoDS_Face& face = TopoDS::Face(explorer.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
        if (mesh.IsNull())
            continue;
        const gp_Trsf placement = location.Transformation();
        const bool turnOver = (face.Orientation() == TopAbs_REVERSED) != placement.IsNegative();
        const Standard_Integer nodeCount = mesh->NbNodes();
        for (Standard_Integer t = 1; t <= mesh->NbTriangles(); ++t) {
            Standard_Integer nodes[3];
            mesh->Triangle(t).Get(nodes[0], nodes[1], nodes[2]);
            // A triangulation read from a file may name nodes it does not have.
            if (std::any_of(std::begin(nodes), std::end(nodes),
                            [&](Standard_Integer n) { return n < 1 || n > nodeCount; }))
                continue;
            if (turnOver)
                std::swap(nodes[1], nodes[2]);
            OvTriangle3d triangle;
            for (int c = 0; c < 3; ++c)
                triangle.p[c] = ToPoint(mesh->Node(nodes[c]).Transformed(placement).XYZ());
            const size_t facet = model.mesh.AddTriangle(triangle);
            if (facet != OvNoIndex)
                group.AddParentFacet(facet);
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

TopoDS_Shape MakeWeldedShell(const IOvMesh3d& shell)
{
    OvWeldedFaceBuilder faces(shell);
    const TopoDS_Shape built = faces.Build();
    return FixShape(faces.freeEdges ? SewShape(built) : built);
}

std::vector<std::vector<size_t>> DivideIntoSolidShells(const IOvMesh3d& mesh)
{
    return WithEdgeGraph(mesh, [&mesh](const auto& graph) {
        using Index = typename std::decay_t<decltype(graph)>::Index;
        OvFacetForest<Index> forest(graph.FacetCount());
        std::vector<OvEdgeSide> crowd;
        for (size_t edge = 0; edge < graph.EdgeCount(); ++edge) {
            const size_t low = std::min(graph.EdgeFrom(edge), graph.EdgeTo(edge));
            const size_t high = std::max(graph.EdgeFrom(edge), graph.EdgeTo(edge));
            const std::span<const Index> facets = graph.EdgeFacets(edge);
            if (low == high || facets.size() < 2)
                continue; // the edge of a facet's repeated corner, or a free edge
            // Two facets that alone use an edge, once each, join across it. A
            // facet with a repeated corner uses its edge twice and joins nothing.
            if (facets.size() == 2) {
                if (!HasRepeatedCorner(mesh.Facet(facets[0])) && !HasRepeatedCorner(mesh.Facet(facets[1])))
                    forest.Join(facets[0], facets[1]);
                continue;
            }
            // On an edge with three or more facets, the pairs that choose each other.
            crowd.clear();
            for (const Index g : facets) {
                const OvFacet& facet = mesh.Facet(g);
                for (size_t k = 0; k < 3; ++k)
                    if (graph.SideEdge(g, k) == edge)
                        crowd.push_back({g, facet.v[k] < facet.v[(k + 1) % 3]});
            }
            const std::vector<size_t> partner = PartnersAcrossEdge(mesh, low, high, crowd);
            for (size_t s = 0; s < crowd.size(); ++s) {
                if (partner[s] != OvNoIndex && partner[partner[s]] == s)
                    forest.Join(crowd[s].facet, crowd[partner[s]].facet);
            }
        }
        return forest.TakeParts();
    });
}

TopoDS_Shape MeshToShells(const IOvMesh3d& mesh)
{
    OvSubmesh3d unique = WithoutRepeatedFacets(mesh);
    TopoDS_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    const std::vector<std::vector<size_t>> shells = DivideIntoSolidShells(unique);
    for (const std::vector<size_t>& facets : shells) {
        OvSubmesh3d shell(&unique);
        shell.Reserve(facets.size());
        for (const size_t j : facets)
            shell.AddParentFacet(j);
        const TopoDS_Shape built = MakeWeldedShell(shell);
        if (shells.size() == 1)
            return built;
        builder.Add(all, built);
    }
    return all;
}

bool MeshModelToShapes(const OvMeshModel& model, OvShapeList& list)
{
    for (const std::string& name : model.GroupNames())
        list.Add(MeshToShells(*model.GroupMesh(name)), name);
    return list.Count() > 0;
}

TopoDS_Shape SewOpenShells(const TopoDS_Shape& shape)
{
    TopoDS_Builder builder;
    TopoDS_Compound result;
    builder.MakeCompound(result);
    // The open shells and loose faces go to the sewing together: an exporter
    // that stores every face in a shell of its own leaves the shape's one
    // surface to be found across those shells.
    TopoDS_Compound open;
    builder.MakeCompound(open);
    bool anyOpen = false;
    for (TopExp_Explorer shell(shape, TopAbs_SHELL); shell.More(); shell.Next()) {
        const bool isOpen = HasFreeEdge(shell.Current());
        builder.Add(isOpen ? open : result, shell.Current());
        anyOpen = anyOpen || isOpen;
    }
    for (TopExp_Explorer face(shape, TopAbs_FACE, TopAbs_SHELL); face.More(); face.Next()) {
        builder.Add(open, face.Current());
        anyOpen = true;
    }
    if (anyOpen)
        builder.Add(result, SewShape(open));
    return result;
}

void ShapesToMeshModel(const OvShapeList& list, OvMeshModel& model)
{
    for (size_t i = 0; i < list.Count(); ++i) {
        const TopoDS_Shape sewn = SewOpenShells(list.ShapeAt(i));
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
