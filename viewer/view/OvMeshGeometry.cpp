// SPDX-License-Identifier: MIT
#include "OvMeshGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "OvParallel.h"
#include "OvUsedVertices.h"

namespace {

// 12 bytes of position, 3 of normal and one of padding.
struct PackedVertex
{
    float p[3];
    GLbyte n[4];
};
static_assert(sizeof(PackedVertex) == 16);

GLbyte NormalByte(float c)
{
    return GLbyte(std::lround(std::clamp(c, -1.0f, 1.0f) * 127.0f));
}

PackedVertex Pack(const OvPoint3d& p, const OvPoint3d& n)
{
    return {{p.x, p.y, p.z}, {NormalByte(n.x), NormalByte(n.y), NormalByte(n.z), 0}};
}

// The three corners of facets first to last (excluded), each with the facet's
// normal, from out on.
void PackFacets(const IOvMesh3d& mesh, size_t first, size_t last, PackedVertex* out)
{
    for (size_t i = first; i < last; ++i) {
        const OvTriangle3d t = mesh.Triangle(i);
        const OvPoint3d n = TriangleNormal(t);
        const GLbyte nx = NormalByte(n.x), ny = NormalByte(n.y), nz = NormalByte(n.z);
        for (const OvPoint3d& p : t.p)
            *out++ = {{p.x, p.y, p.z}, {nx, ny, nz, 0}};
    }
}

// Facets packed by one thread at the least: fewer are not worth a thread.
constexpr size_t kFacetsPerThread = 1 << 16;

// Threads that pack one mesh at the most.
constexpr size_t kPackingThreads = 8;

// Packs every facet of mesh into out (three vertices a facet), on several
// threads for a large mesh. The mesh is only read, so the threads share it.
void PackAllFacets(const IOvMesh3d& mesh, PackedVertex* out)
{
    OvParallelFor(mesh.FacetCount(), kFacetsPerThread, kPackingThreads,
                  [&mesh, out](size_t first, size_t last) { PackFacets(mesh, first, last, out + 3 * first); });
}

// Facets in one run of the edge pattern: its highest index, 3 * kEdgeRunFacets - 1, fits 16 bits.
constexpr size_t kEdgeRunFacets = 65536 / 3;

// Points the vertex and normal arrays at the buffer bound to GL_ARRAY_BUFFER,
// from vertex first on.
void PointArraysAt(size_t first)
{
    const size_t offset = first * sizeof(PackedVertex);
    glVertexPointer(3, GL_FLOAT, sizeof(PackedVertex), reinterpret_cast<const void*>(offset));
    glNormalPointer(GL_BYTE, sizeof(PackedVertex), reinterpret_cast<const void*>(offset + offsetof(PackedVertex, n)));
}

} // namespace

bool OutlinesAreLines()
{
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    GLint twoSided = GL_FALSE;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    return modes[0] == GL_LINE && modes[1] == GL_LINE && !glIsEnabled(GL_CULL_FACE) &&
        !glIsEnabled(GL_POLYGON_OFFSET_LINE) && !glIsEnabled(GL_LINE_STIPPLE) &&
        !(glIsEnabled(GL_LIGHTING) && twoSided);
}

void OvImmediateGeometry::DrawTriangles(const IOvMesh3d& mesh)
{
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i < mesh.FacetCount(); ++i) {
        const OvTriangle3d t = mesh.Triangle(i);
        const OvPoint3d n = TriangleNormal(t);
        glNormal3f(n.x, n.y, n.z);
        for (const OvPoint3d& p : t.p)
            glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

void OvImmediateGeometry::DrawPoints(const IOvMesh3d& mesh)
{
    glBegin(GL_POINTS);
    ForEachUsedVertex(mesh, [](const OvPoint3d& p, const OvPoint3d& n) {
        glNormal3f(n.x, n.y, n.z);
        glVertex3f(p.x, p.y, p.z);
    });
    glEnd();
}

void OvBufferedGeometry::DrawTriangles(const IOvMesh3d& mesh)
{
    const Buffer* buffer = Find(mesh, Kind::Triangles);
    if (!buffer)
        OvImmediateGeometry().DrawTriangles(mesh);
    else if (outlinesAsLines && OutlinesAreLines())
        DrawEdges(*buffer);
    else
        Draw(*buffer, GL_TRIANGLES);
}

void OvBufferedGeometry::DrawPoints(const IOvMesh3d& mesh)
{
    if (const Buffer* buffer = Find(mesh, Kind::Points))
        Draw(*buffer, GL_POINTS);
    else
        OvImmediateGeometry().DrawPoints(mesh);
}

void OvBufferedGeometry::Clear()
{
    for (auto& [key, buffer] : buffers)
        if (buffer.name != 0)
            glDeleteBuffers(1, &buffer.name);
    buffers.clear();
    if (edgePattern != 0)
        glDeleteBuffers(1, &edgePattern);
    edgePattern = 0;
}

size_t OvBufferedGeometry::ByteCount() const
{
    size_t bytes = 0;
    for (const auto& [key, buffer] : buffers)
        bytes += buffer.vertexCount * sizeof(PackedVertex);
    return bytes;
}

// The buffer of mesh and kind, built when there is none yet; null when the
// context could not hold it (the caller then draws immediately).
const OvBufferedGeometry::Buffer* OvBufferedGeometry::Find(const IOvMesh3d& mesh, Kind kind)
{
    const auto key = std::make_pair(&mesh, kind);
    if (const auto found = buffers.find(key); found != buffers.end())
        return found->second.name != 0 ? &found->second : nullptr;
    if (fallback)
        if (const auto found = fallback->buffers.find(key); found != fallback->buffers.end() && found->second.name != 0)
            return &found->second;

    // Points are gathered first (their number is known only then); triangles
    // are packed straight into the buffer.
    std::vector<PackedVertex> points;
    size_t vertexCount = 0;
    if (kind == Kind::Points) {
        ForEachUsedVertex(mesh, [&](const OvPoint3d& p, const OvPoint3d& n) { points.push_back(Pack(p, n)); });
        vertexCount = points.size();
    } else {
        vertexCount = 3 * mesh.FacetCount();
    }

    Buffer buffer;
    buffer.vertexCount = vertexCount;
    ++builds;
    while (glGetError() != GL_NO_ERROR) {}
    glGenBuffers(1, &buffer.name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(PackedVertex)),
                 kind == Kind::Points ? points.data() : nullptr, GL_STATIC_DRAW);
    const bool filled = glGetError() == GL_NO_ERROR && (kind == Kind::Points || FillTriangles(mesh));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!filled) {
        glDeleteBuffers(1, &buffer.name);
        buffer.name = 0;
        buffers[key] = buffer;
        return nullptr;
    }
    return &(buffers[key] = buffer);
}

bool OvBufferedGeometry::FillTriangles(const IOvMesh3d& mesh)
{
    // Written in place, by as many threads as the mesh is worth.
    if (auto* mapped = static_cast<PackedVertex*>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY))) {
        PackAllFacets(mesh, mapped);
        // False when the store was lost while mapped: it is written once more below.
        if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE)
            return true;
    }
    while (glGetError() != GL_NO_ERROR) {}
    // A store that cannot be mapped takes the facets through a small staging block.
    constexpr size_t kStagingFacets = 1 << 14;
    std::vector<PackedVertex> staging(3 * kStagingFacets);
    for (size_t first = 0; first < mesh.FacetCount(); first += kStagingFacets) {
        const size_t last = std::min(mesh.FacetCount(), first + kStagingFacets);
        PackFacets(mesh, first, last, staging.data());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(3 * first * sizeof(PackedVertex)),
                        GLsizeiptr(3 * (last - first) * sizeof(PackedVertex)), staging.data());
    }
    return glGetError() == GL_NO_ERROR;
}

void OvBufferedGeometry::Draw(const Buffer& buffer, GLenum primitive)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    PointArraysAt(0);
    // Draw calls take an int count: very large buffers go in whole-primitive runs.
    const size_t perPrimitive = primitive == GL_TRIANGLES ? 3 : 1;
    const size_t maxRun = size_t(INT_MAX) / perPrimitive * perPrimitive;
    for (size_t first = 0; first < buffer.vertexCount; first += maxRun)
        glDrawArrays(primitive, GLint(first), GLsizei(std::min(maxRun, buffer.vertexCount - first)));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
}

// Every facet's edges 0-1, 1-2 and 2-0 as lines, facet by facet: what an
// outline draws. One small pattern of 16-bit indices serves every run of
// facets; the arrays are pointed at each run's first vertex in turn.
void OvBufferedGeometry::DrawEdges(const Buffer& buffer)
{
    if (edgePattern == 0) {
        std::vector<GLushort> pattern;
        pattern.reserve(6 * kEdgeRunFacets);
        for (size_t facet = 0; facet < kEdgeRunFacets; ++facet)
            for (size_t corner = 0; corner < 3; ++corner) {
                pattern.push_back(GLushort(3 * facet + corner));
                pattern.push_back(GLushort(3 * facet + (corner + 1) % 3));
            }
        while (glGetError() != GL_NO_ERROR) {}
        glGenBuffers(1, &edgePattern);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, edgePattern);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(pattern.size() * sizeof(GLushort)), pattern.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        if (glGetError() != GL_NO_ERROR) {
            glDeleteBuffers(1, &edgePattern);
            edgePattern = 0;
            // The outlines then come from the triangles themselves.
            Draw(buffer, GL_TRIANGLES);
            return;
        }
    }
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, edgePattern);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    const size_t facets = buffer.vertexCount / 3;
    for (size_t first = 0; first < facets; first += kEdgeRunFacets) {
        PointArraysAt(3 * first);
        glDrawElements(GL_LINES, GLsizei(6 * std::min(kEdgeRunFacets, facets - first)), GL_UNSIGNED_SHORT, nullptr);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
}
