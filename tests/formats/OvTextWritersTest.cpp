// SPDX-License-Identifier: MIT
// The text writers that format their numbers in pieces on several threads:
// with enough vertices and facets for many pieces, the numbers come out in
// order, each as the writer's printf format (or FixedFloatText) gives it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "OvFloatText.h"
#include "OvMeshIvFiler.h"
#include "OvMeshObjFiler.h"
#include "OvMeshVrmlFiler.h"
#include "OvTestFolder.h"
#include "OvTestMeshes.h"

namespace {

std::string Format(const char* format, auto... values)
{
    char text[256];
    return std::string(text, static_cast<size_t>(std::snprintf(text, sizeof text, format, values...)));
}

std::string Fixed(float value)
{
    return FixedFloatText(value);
}

// item(0) + item(1) + ... + item(count - 1).
std::string Joined(size_t count, const std::function<std::string(size_t)>& item)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += item(i);
    return text;
}

// What comes before item i of a VRML list: ", " after the first, and a new
// line every perLine items.
std::string VrmlSeparator(size_t i, size_t perLine, const char* lineStart)
{
    return (i > 0 ? ", " : "") + std::string(i % perLine == 0 ? lineStart : "");
}

std::string FixedPoint(const OvPoint3d& p)
{
    return Fixed(p.x) + " " + Fixed(p.y) + " " + Fixed(p.z);
}

struct TextWriterCase
{
    const char* name;
    std::function<std::unique_ptr<OvMeshFiler>()> filer;
    // The text of vertex i and of facet i; each run of them is one run of the file.
    std::function<std::string(const OvMesh3d&, size_t)> point, face;
    // What follows each run.
    std::function<std::string(const OvMesh3d&)> afterPoints, afterFaces;
};

const auto kNothing = [](const OvMesh3d&) { return std::string(); };

const TextWriterCase kCases[] = {
    {"VRML", [] { return std::make_unique<OvMeshVrmlFiler>(); },
     [](const OvMesh3d& mesh, size_t i) {
         const OvPoint3d& p = mesh.Vertex(i);
         return VrmlSeparator(i, 4, "\r\n            ") +
             Format("%.9g %.9g %.9g", double(p.x), double(p.y), double(p.z));
     },
     [](const OvMesh3d& mesh, size_t i) {
         const OvFacet& f = mesh.Facet(i);
         return VrmlSeparator(i, 6, "\r\n          ") + Format("%u, %u, %u, -1", f.v[0], f.v[1], f.v[2]);
     },
     kNothing, kNothing},
    {"Open Inventor", [] { return std::make_unique<OvMeshIvFiler>(); },
     [](const OvMesh3d& mesh, size_t i) { return "      " + FixedPoint(mesh.Vertex(i)) + ",\r\n"; },
     [](const OvMesh3d& mesh, size_t i) {
         const OvFacet& f = mesh.Facet(i);
         return Format("      %u, %u, %u, -1, \r\n", f.v[0], f.v[1], f.v[2]);
     },
     kNothing, kNothing},
    {"OBJ", [] { return std::make_unique<OvMeshObjFiler>(); },
     [](const OvMesh3d& mesh, size_t i) { return "v " + FixedPoint(mesh.Vertex(i)) + "\r\n"; },
     [](const OvMesh3d& mesh, size_t i) {
         const OvFacet& f = mesh.Facet(i);
         return Format("f %zu %zu %zu\r\n", size_t(f.v[0]) + 1, size_t(f.v[1]) + 1, size_t(f.v[2]) + 1);
     },
     [](const OvMesh3d& mesh) { return Format("# %zu verticies\r\n\r\n", mesh.VertexCount()); },
     [](const OvMesh3d& mesh) { return Format("# %zu triangles\r\n\r\n", mesh.FacetCount()); }},
};

TEST(OvTextWriters, ManyNumbersInOrderAsTheirFormatWritesThem)
{
    std::mt19937 random(17);
    OvMesh3d mesh;
    AddRandomPointsAndFacets(random, mesh, 30000, 60000);
    OvTestFolder folder;
    for (const TextWriterCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "many";
        ASSERT_TRUE(c.filer()->WriteMesh(mesh, path));
        const std::string text = ReadFileBytes(path);
        const std::string points =
            Joined(mesh.VertexCount(), [&](size_t i) { return c.point(mesh, i); }) + c.afterPoints(mesh);
        const std::string faces =
            Joined(mesh.FacetCount(), [&](size_t i) { return c.face(mesh, i); }) + c.afterFaces(mesh);
        const size_t pointsAt = text.find(points);
        ASSERT_NE(pointsAt, std::string::npos);
        const size_t facesAt = text.find(faces, pointsAt + points.size());
        ASSERT_NE(facesAt, std::string::npos);
        // Nothing but the writer's fixed text around them: less than 2 KB.
        EXPECT_LT(text.size() - points.size() - faces.size(), 2048u);
    }
}

} // namespace
