// SPDX-License-Identifier: MIT
// The text writers that format their numbers in pieces on several threads:
// with enough vertices and facets for many pieces, the numbers come out in
// order, each as the writer's printf format (or FixedFloatText) gives it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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

// A mesh of points with random bit patterns and random facets.
void BuildRandomMesh(OvMesh3d& mesh, size_t vertices, size_t facets)
{
    std::mt19937 random(17);
    for (size_t i = 0; i < vertices; ++i) {
        EXPECT_EQ(mesh.AddVertex({float(i), 0, 0}), i);
        OvPoint3d p;
        for (float* c : {&p.x, &p.y, &p.z}) {
            do
                *c = std::bit_cast<float>(static_cast<uint32_t>(random()));
            while (!std::isfinite(*c));
        }
        mesh.Vertex(i) = p;
    }
    std::uniform_int_distribution<uint32_t> corner(0, static_cast<uint32_t>(vertices - 1));
    while (mesh.FacetCount() < facets)
        mesh.AddFacet(OvFacet::Of(corner(random), corner(random), corner(random)));
}

std::string Format(const char* format, auto... values)
{
    char text[256];
    return std::string(text, static_cast<size_t>(std::snprintf(text, sizeof text, format, values...)));
}

std::string Fixed(float value)
{
    return FixedFloatText(value);
}

struct TextWriterCase
{
    const char* name;
    std::function<std::unique_ptr<OvMeshFiler>()> filer;
    // The vertices' and the facets' text, each as one run the file holds.
    std::function<std::string(const OvMesh3d&)> points, faces;
};

const TextWriterCase kCases[] = {
    {"VRML", [] { return std::make_unique<OvMeshVrmlFiler>(); },
     [](const OvMesh3d& mesh) {
         std::string text;
         for (size_t i = 0; i < mesh.VertexCount(); ++i) {
             const OvPoint3d& p = mesh.Vertex(i);
             text += (i > 0 ? ", " : "") + std::string(i % 4 == 0 ? "\r\n            " : "") +
                 Format("%.9g %.9g %.9g", double(p.x), double(p.y), double(p.z));
         }
         return text;
     },
     [](const OvMesh3d& mesh) {
         std::string text;
         for (size_t i = 0; i < mesh.FacetCount(); ++i) {
             const OvFacet& f = mesh.Facet(i);
             text += (i > 0 ? ", " : "") + std::string(i % 6 == 0 ? "\r\n          " : "") +
                 Format("%u, %u, %u, -1", f.v[0], f.v[1], f.v[2]);
         }
         return text;
     }},
    {"Open Inventor", [] { return std::make_unique<OvMeshIvFiler>(); },
     [](const OvMesh3d& mesh) {
         std::string text;
         for (size_t i = 0; i < mesh.VertexCount(); ++i) {
             const OvPoint3d& p = mesh.Vertex(i);
             text += "      " + Fixed(p.x) + " " + Fixed(p.y) + " " + Fixed(p.z) + ",\r\n";
         }
         return text;
     },
     [](const OvMesh3d& mesh) {
         std::string text;
         for (size_t i = 0; i < mesh.FacetCount(); ++i) {
             const OvFacet& f = mesh.Facet(i);
             text += Format("      %u, %u, %u, -1, \r\n", f.v[0], f.v[1], f.v[2]);
         }
         return text;
     }},
    {"OBJ", [] { return std::make_unique<OvMeshObjFiler>(); },
     [](const OvMesh3d& mesh) {
         std::string text;
         for (size_t i = 0; i < mesh.VertexCount(); ++i) {
             const OvPoint3d& p = mesh.Vertex(i);
             text += "v " + Fixed(p.x) + " " + Fixed(p.y) + " " + Fixed(p.z) + "\r\n";
         }
         return text + Format("# %zu verticies\r\n\r\n", mesh.VertexCount());
     },
     [](const OvMesh3d& mesh) {
         std::string text;
         for (size_t i = 0; i < mesh.FacetCount(); ++i) {
             const OvFacet& f = mesh.Facet(i);
             text += Format("f %zu %zu %zu\r\n", size_t(f.v[0]) + 1, size_t(f.v[1]) + 1, size_t(f.v[2]) + 1);
         }
         return text + Format("# %zu triangles\r\n\r\n", mesh.FacetCount());
     }},
};

TEST(OvTextWriters, ManyNumbersInOrderAsTheirFormatWritesThem)
{
    OvMesh3d mesh;
    BuildRandomMesh(mesh, 30000, 60000);
    OvTestFolder folder;
    for (const TextWriterCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "many";
        ASSERT_TRUE(c.filer()->WriteMesh(mesh, path));
        const std::string text = ReadFileBytes(path);
        const std::string points = c.points(mesh), faces = c.faces(mesh);
        const size_t pointsAt = text.find(points);
        ASSERT_NE(pointsAt, std::string::npos);
        const size_t facesAt = text.find(faces, pointsAt + points.size());
        ASSERT_NE(facesAt, std::string::npos);
        // Nothing but the writer's fixed text around them: less than 2 KB.
        EXPECT_LT(text.size() - points.size() - faces.size(), 2048u);
    }
}

} // namespace
