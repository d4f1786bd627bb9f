// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Ov3dmDataBuilder.h"
#include "Ov3dmReader.h"
#include "Ov3dmSurfaceMesher.h"
#include "Ov3dmTestSupport.h"

namespace {

using namespace ov3dmtest;

// A NURBS surface over [0, 1] x [0, 1] with one span per direction (clamped
// knots) and control points on a gently curved sheet.
std::unique_ptr<Ov3dmNurbsSurface> OneSpanSurface(int degree0, int degree1)
{
    // In each direction the order is degree + 1 with degree + 1 control points, and the knot
    // vector holds degree zeros then degree ones, 2·degree knots in all, for example 0,0,0,1,1,1
    // for degree 3.
    auto s = std::make_unique<Ov3dmNurbsSurface>();
    const int degree[2] = {degree0, degree1};
    for (int d = 0; d < 2; ++d) {
        Ov3dmKnots& k = s->knots[d];
        k.order = degree[d] + 1;
        k.count = degree[d] + 1;
        k.knots.assign(static_cast<size_t>(degree[d]), 0.0);
        k.knots.resize(2 * static_cast<size_t>(degree[d]), 1.0);
    }
    // Control point (i, j) sits at x = i, y = j, z = 0.1·i·j, so the far corner is (degree0,
    // degree1).
    for (int i = 0; i <= degree0; ++i)
        for (int j = 0; j <= degree1; ++j) {
            s->cvs.push_back(i);
            s->cvs.push_back(j);
            s->cvs.push_back(0.1 * i * j);
        }
    return s;
}

TEST(MeshNurbsSurface, GridSizes)
{
    struct Case
    {
        int degree0, degree1, rows, columns;
    };
    // The sizes fit degree + 6 segments per span in a curved direction, such as 10 rows for degree
    // 3 and 12 columns for degree 5. A linear direction gets one segment (two rows) next to a
    // curved one, but 7 segments (eight rows) when both directions are linear.
    const Case cases[] = {{1, 1, 8, 8}, {3, 3, 10, 10}, {1, 3, 2, 10}, {3, 1, 10, 2}, {2, 5, 9, 12}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.degree0) + " x " + std::to_string(k.degree1));
        const auto surface = OneSpanSurface(k.degree0, k.degree1);
        const std::unique_ptr<Ov3dmMesh> mesh = MeshNurbsSurface(*surface);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->vertices.size(), static_cast<size_t>(k.rows * k.columns));
        EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());
        EXPECT_EQ(mesh->textureCoordinates.size(), mesh->vertices.size());
        EXPECT_EQ(mesh->surfaceParameters.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->faces.size(), static_cast<size_t>((k.rows - 1) * (k.columns - 1)));
        // Vertex (r, q) is r·Nt + q; the quad ending there has corners
        // (r-1, q-1), (r, q-1), (r, q), (r-1, q).
        const int Nt = k.columns;
        const Ov3dmMeshFace& last = mesh->faces.back();
        const int r = k.rows - 1, q = Nt - 1;
        EXPECT_EQ(last.vi[0], (r - 1) * Nt + q - 1);
        EXPECT_EQ(last.vi[1], r * Nt + q - 1);
        EXPECT_EQ(last.vi[2], r * Nt + q);
        EXPECT_EQ(last.vi[3], (r - 1) * Nt + q);
        // The corners of the grid are the corner control points.
        EXPECT_FLOAT_EQ(mesh->vertices.back().x, static_cast<float>(k.degree0));
        EXPECT_FLOAT_EQ(mesh->vertices.back().y, static_cast<float>(k.degree1));
        // The last vertex sits at the end of the domain in both the parameter and the texture
        // coordinate checked.
        EXPECT_EQ(mesh->surfaceParameters.back()[0], 1.0);
        EXPECT_EQ(mesh->textureCoordinates.back()[1], 1.0f);
    }
}

TEST(MeshNurbsSurface, GivesUpWithoutSpans)
{
    auto invalid = OneSpanSurface(3, 3);
    invalid->knots[0].knots.pop_back(); // knot count no longer matches
    EXPECT_EQ(MeshNurbsSurface(*invalid), nullptr);
    Ov3dmPlaneSurface reversed;
    // A plane whose first direction runs from 1 down to 0 is refused.
    reversed.domain[0] = reversed.extents[0] = {1, 0};
    reversed.domain[1] = reversed.extents[1] = {0, 1};
    EXPECT_EQ(MeshNurbsSurface(reversed), nullptr);
    EXPECT_EQ(MeshNurbsSurface(*OneSpanSurface(3, 3), 99), nullptr); // 10 x 10 exceeds the limit
    // A limit of exactly 100 admits the 100-vertex grid, so the limit is inclusive.
    EXPECT_NE(MeshNurbsSurface(*OneSpanSurface(3, 3), 100), nullptr);
}

// Two polylines of 3,000 points as a sum surface would make a grid of about
// 440 million points: refused at once.
TEST(MeshNurbsSurface, HugeGridIsRefused)
{
    Ov3dmSumSurface sum;
    for (auto& curve : sum.curves) {
        auto polyline = std::make_unique<Ov3dmPolylineCurve>();
        for (int i = 0; i < 3000; ++i) {
            polyline->points.push_back({static_cast<double>(i), 0, 0});
            polyline->parameters.push_back(i);
        }
        curve = std::move(polyline);
    }
    // With 3,000 linear points each direction has 2,999 spans of 7 segments, which is 20,994
    // points a side, and 20,994² ≈ 440.7 million.
    EXPECT_EQ(sum.SpanCount(0), 2999);
    EXPECT_EQ(MeshNurbsSurface(sum), nullptr);
}

// A surface of revolution about the z axis through a full turn.
std::unique_ptr<Ov3dmRevSurface> Revolve(std::unique_ptr<Ov3dmCurve> profile)
{
    auto s = std::make_unique<Ov3dmRevSurface>();
    s->axisFrom = {0, 0, 0};
    s->axisTo = {0, 0, 1};
    s->angle = {0, 2 * M_PI};
    // The surface's parameter range equals the angle range of one full turn.
    s->t = s->angle;
    s->curve = std::move(profile);
    return s;
}

TEST(MeshNurbsSurface, ClosedSeamIsExact)
{
    auto line = std::make_unique<Ov3dmLineCurve>();
    line->from = {3, 0, 0};
    line->to = {3.5, 0, 2};
    line->t = {0, 1};
    const auto cone = Revolve(std::move(line));
    ASSERT_TRUE(cone->IsClosed(0));
    ASSERT_TRUE(cone->IsPeriodic(0));
    const std::unique_ptr<Ov3dmMesh> mesh = MeshNurbsSurface(*cone);
    ASSERT_NE(mesh, nullptr);
    const int Ns = 4 * 8 + 1, Nt = 2; // four quarter-turn spans of degree 2; a line of degree 1
    ASSERT_EQ(mesh->vertices.size(), static_cast<size_t>(Ns * Nt));
    for (int q = 0; q < Nt; ++q) {
        const size_t first = static_cast<size_t>(q),
                     last = static_cast<size_t>(Ns - 1) * static_cast<size_t>(Nt) + first;
        // memcmp asks for bit-identical first and last columns rather than near ones, so the seam
        // can be welded exactly.
        EXPECT_EQ(std::memcmp(&mesh->vertices[first], &mesh->vertices[last], sizeof(Ov3dmFloatPoint)), 0);
        EXPECT_EQ(std::memcmp(&mesh->normals[first], &mesh->normals[last], sizeof(Ov3dmFloatPoint)), 0);
    }
}

// Counts what a reader hands over, through a real mesh.
struct MeshTarget
{
    OvMesh3d mesh;
    Ov3dmMeshBuilder builder {&mesh};
};

TEST(MeshNurbsSurface, PolesCollapseIntoOneVertex)
{
    auto arc = std::make_unique<Ov3dmArcCurve>(); // a half circle in the xz plane, pole to pole
    arc->plane = {{0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}};
    arc->radius = 2;
    arc->angle = {0, M_PI};
    arc->t = {0, 1};
    const auto sphere = Revolve(std::move(arc));
    // Sides 0 and 2 are the ends of the half circle, where it reaches the axis; sides 1 and 3 are
    // not singular.
    EXPECT_TRUE(sphere->IsSingular(0));
    EXPECT_TRUE(sphere->IsSingular(2));
    EXPECT_FALSE(sphere->IsSingular(1));
    EXPECT_FALSE(sphere->IsSingular(3));
    const std::unique_ptr<Ov3dmMesh> mesh = MeshNurbsSurface(*sphere);
    ASSERT_NE(mesh, nullptr);
    // 33 columns come from four degree-2 spans and 9 rows from the arc's single degree-2 span.
    const int Ns = 33, Nt = 9;
    ASSERT_EQ(mesh->faces.size(), static_cast<size_t>((Ns - 1) * (Nt - 1)));
    size_t triangles = 0;
    for (const Ov3dmMeshFace& f : mesh->faces)
        triangles += f.IsQuad() ? 0 : 1;
    EXPECT_EQ(triangles, static_cast<size_t>(2 * (Ns - 1))); // every face along both poles
    // Handed to a mesh, each pole and the seam weld: two poles and Ns-1 rings of
    // Nt-2 points.
    OvMesh3d target;
    for (const Ov3dmMeshFace& f : mesh->faces) {
        const auto corner = [&](int c) {
            const Ov3dmFloatPoint& p = mesh->vertices[static_cast<size_t>(f.vi[c])];
            return OvPoint3d {p.x, p.y, p.z};
        };
        // Each quad is split along its diagonal from corner 0 to corner 2; a pole triangle adds a
        // single facet.
        target.AddTriangle({{corner(0), corner(1), corner(2)}});
        if (f.IsQuad())
            target.AddTriangle({{corner(0), corner(2), corner(3)}});
    }
    // With Ns = 33 and Nt = 9: 2 + 32·7 = 226 vertices.
    EXPECT_EQ(target.VertexCount(), static_cast<size_t>(2 + (Ns - 1) * (Nt - 2)));
    // Two facets per grid cell minus one for each pole triangle: 2·32·8 − 64 = 448.
    EXPECT_EQ(target.FacetCount(), static_cast<size_t>(2 * (Ns - 1) * (Nt - 1) - 2 * (Ns - 1)));
}

TEST(FixSurfaceMeshSides, WestSideBecomesTriangles)
{
    Ov3dmMesh mesh;
    for (int i = 0; i < 9; ++i)
        mesh.vertices.push_back({static_cast<float>(i), 0, 0});
    // A 3 × 3 grid of vertices with (r, q) at 3r + q, covered by four quads.
    mesh.faces = {{{0, 3, 4, 1}}, {{1, 4, 5, 2}}, {{3, 6, 7, 4}}, {{4, 7, 8, 5}}};
    const int closed[2] = {0, 0};
    // Sides in the order S, E, N, W, as in the test below; only W is singular.
    const bool singular[4] = {false, false, false, true};
    FixSurfaceMeshSides(mesh, 3, 3, closed, singular);
    // Vertex 1 is no longer used; the others move down.
    ASSERT_EQ(mesh.vertices.size(), 8u);
    // Quads on the pole side become triangles written with their last index repeated, and every
    // index above 1 drops by one. The untouched quad {3, 6, 7, 4} becomes {2, 5, 6, 3}.
    const std::vector<std::array<int32_t, 4>> expected = {{2, 3, 0, 0}, {3, 4, 1, 1}, {2, 5, 6, 3}, {3, 6, 7, 4}};
    ASSERT_EQ(mesh.faces.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(mesh.faces[i].vi[c], expected[i][static_cast<size_t>(c)]) << i;
    EXPECT_EQ(mesh.vertices[1].x, 0.0f); // old vertex 2 took the pole's position
}

// The tessellation of named surfaces in the real files: classes, evaluation
// facts and grid sizes.
TEST(MeshNurbsSurface, RealSurfaces)
{
    struct Case
    {
        const char* file;
        size_t object;
        int face; // -1: the object is the surface
        int degree0, degree1, spans0, spans1;
        int closed0, closed1; // 0 open, 1 closed, 2 periodic
        const char* singular; // S, E, N, W
        int rows, columns;
    };
    const Case cases[] = {
        {"V2/v2_DeformCubes.3dm", 6, 0, 1, 1, 1, 1, 0, 0, "", 8, 8},
        {"V3/v3_my_spot_light.3dm", 0, -1, 1, 1, 1, 1, 0, 0, "", 8, 8},
        {"V2/v2_DeformCubes.3dm", 3, 0, 3, 3, 1, 1, 0, 0, "", 10, 10},
        {"V2/v2_T-Joint2.3dm", 8, 0, 1, 3, 1, 1, 0, 0, "", 2, 10},
        {"V2/v2_DeformSpheres.3dm", 0, 0, 2, 2, 4, 2, 1, 0, "SN", 33, 17},
        {"V4/v4_DinerMug.3dm", 0, 0, 2, 5, 4, 9, 2, 0, "SN", 33, 100},
        {"V5/v5_teacup.3dm", 0, 4, 2, 3, 1, 1, 0, 0, "S", 9, 10},
        {"V4/v4_SaltAndPepper.3dm", 0, 47, 2, 1, 1, 1, 2, 0, "", 9, 2},
        {"V5/v5_example_file.3dm", 18, -1, 2, 1, 1, 1, 2, 0, "", 9, 2},
        {"V7/v7_my_surfaces.3dm", 0, -1, 2, 3, 1, 2, 0, 0, "", 9, 19},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.file) + " #" + std::to_string(k.object));
        Ov3dmModel model;
        ASSERT_NO_THROW(model.ReadFile(Fixture(k.file)));
        ASSERT_LT(k.object, model.objects.size());
        const Ov3dmGeometry* g = model.objects[k.object].geometry.get();
        // For a Brep the surface comes from the numbered face; any other object must itself be a
        // surface.
        const Ov3dmSurface* s = k.face < 0
            ? dynamic_cast<const Ov3dmSurface*>(g)
            : dynamic_cast<const Ov3dmBrep&>(*g).FaceSurface(static_cast<size_t>(k.face));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Degree(0), k.degree0);
        EXPECT_EQ(s->Degree(1), k.degree1);
        EXPECT_EQ(s->SpanCount(0), k.spans0);
        EXPECT_EQ(s->SpanCount(1), k.spans1);
        const int closed[2] = {k.closed0, k.closed1};
        for (int d = 0; d < 2; ++d) {
            EXPECT_EQ(s->IsClosed(d), closed[d] != 0) << d;
            EXPECT_EQ(s->IsPeriodic(d), closed[d] == 2) << d;
        }
        const std::string singular = k.singular;
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(s->IsSingular(side), singular.find("SENW"[side]) != std::string::npos) << side;
        const std::unique_ptr<Ov3dmMesh> mesh = MeshNurbsSurface(*s);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->faces.size(), static_cast<size_t>((k.rows - 1) * (k.columns - 1)));
        // A singular side collapses vertices, so the vertex count is checked only when no side is
        // singular.
        if (singular.empty()) {
            EXPECT_EQ(mesh->vertices.size(), static_cast<size_t>(k.rows * k.columns));
        }
        // Every vertex evaluated from the real surfaces must be finite.
        for (const Ov3dmFloatPoint& p : mesh->vertices)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

} // namespace
