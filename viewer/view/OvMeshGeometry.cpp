// SPDX-License-Identifier: MIT
#include "OvMeshGeometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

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

} // namespace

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
    if (const Buffer* buffer = Find(mesh, Kind::Triangles))
        Draw(*buffer, GL_TRIANGLES);
    else
        OvImmediateGeometry().DrawTriangles(mesh);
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
    // stream through a small staging block.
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
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount * sizeof(PackedVertex)), nullptr, GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer.name);
        buffer.name = 0;
        buffers[key] = buffer;
        return nullptr;
    }
    if (kind == Kind::Points) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(points.size() * sizeof(PackedVertex)), points.data());
    } else {
        constexpr size_t kStagingFacets = 1 << 14;
        std::vector<PackedVertex> staging;
        staging.reserve(3 * kStagingFacets);
        size_t offset = 0;
        for (size_t first = 0; first < mesh.FacetCount(); first += kStagingFacets) {
            staging.clear();
            const size_t last = std::min(mesh.FacetCount(), first + kStagingFacets);
            for (size_t i = first; i < last; ++i) {
                const OvTriangle3d t = mesh.Triangle(i);
                const OvPoint3d n = TriangleNormal(t);
                for (const OvPoint3d& p : t.p)
                    staging.push_back(Pack(p, n));
            }
            const size_t bytes = staging.size() * sizeof(PackedVertex);
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), staging.data());
            offset += bytes;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return &(buffers[key] = buffer);
}

void OvBufferedGeometry::Draw(const Buffer& buffer, GLenum primitive)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(PackedVertex), nullptr);
    glNormalPointer(GL_BYTE, sizeof(PackedVertex), reinterpret_cast<const void*>(offsetof(PackedVertex, n)));
    // Draw calls take an int count: very large buffers go in whole-primitive runs.
    const size_t perPrimitive = primitive == GL_TRIANGLES ? 3 : 1;
    const size_t maxRun = size_t(INT_MAX) / perPrimitive * perPrimitive;
    for (size_t first = 0; first < buffer.vertexCount; first += maxRun)
        glDrawArrays(primitive, GLint(first), GLsizei(std::min(maxRun, buffer.vertexCount - first)));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
}
