// SPDX-License-Identifier: MIT
// How the renderers put a mesh's facets and vertices on screen. The renderers
// set colours and state; a geometry source issues the primitives in that state.
#pragma once

#include <cstddef>
#include <map>
#include <utility>

#include "IOvMesh3d.h"
#include "OvGl.h"

class IOvMeshGeometry
{
public:
    virtual ~IOvMeshGeometry() = default;
    // Every facet as a triangle with its unit facet normal ((0, 0, 0) for a
    // degenerate one), in the current colour, polygon mode and offsets.
    virtual void DrawTriangles(const IOvMesh3d& mesh) = 0;
    // Every vertex used by a facet once, with the normal of the first facet
    // (in facet order) that uses it, as points.
    virtual void DrawPoints(const IOvMesh3d& mesh) = 0;
};

// One call per vertex between glBegin and glEnd: nothing is kept.
class OvImmediateGeometry : public IOvMeshGeometry
{
public:
    void DrawTriangles(const IOvMesh3d& mesh) override;
    void DrawPoints(const IOvMesh3d& mesh) override;
};

// Vertex buffers built on a mesh's first use and replayed until Clear: one
// buffer of positions and byte normals (16 bytes a vertex) per mesh and kind.
// Meshes are known by address, so Clear must follow every change of the model.
// Needs a current context with buffer objects for every call, Clear included.
//
// Triangles drawn as outlines (polygon mode GL_LINE on both sides) without
// culling and without line offset are drawn as the lines those outlines are,
// each facet's three edges in facet order, from the same buffer: the pixels
// are the same, and Mesa's software renderer draws the lines in about two
// thirds of the time it takes to break the polygons into their outlines.
class OvBufferedGeometry : public IOvMeshGeometry
{
public:
    // A geometry with a fallback first uses the fallback's buffers that exist
    // and builds only what the fallback does not hold.
    explicit OvBufferedGeometry(const OvBufferedGeometry* fallbackGeometry = nullptr) : fallback(fallbackGeometry) {}
    OvBufferedGeometry(const OvBufferedGeometry&) = delete;
    OvBufferedGeometry& operator=(const OvBufferedGeometry&) = delete;
    // The buffers end with their context; a destroyed context takes them along.
    ~OvBufferedGeometry() override = default;

    void DrawTriangles(const IOvMesh3d& mesh) override;
    void DrawPoints(const IOvMesh3d& mesh) override;
    // Whether outlines are drawn as lines (the default) or as the triangles
    // themselves, which the driver breaks into their outlines: the pixels are
    // the same either way.
    void DrawOutlinesAsLines(bool asLines) { outlinesAsLines = asLines; }
    // Builds the triangle buffer of mesh now rather than at its first draw.
    void PrepareTriangles(const IOvMesh3d& mesh) { Find(mesh, Kind::Triangles); }
    // Deletes every buffer.
    void Clear();
    // Forgets the buffers without deleting them (their context is gone).
    void Abandon() { buffers.clear(); }

    // Buffers built since construction, and bytes held now.
    size_t BuildCount() const { return builds; }
    size_t ByteCount() const;

private:
    enum class Kind
    {
        Triangles,
        Points,
    };
    struct Buffer
    {
        GLuint name = 0;
        size_t vertexCount = 0;
    };

    const OvBufferedGeometry* fallback;
    std::map<std::pair<const IOvMesh3d*, Kind>, Buffer> buffers;
    // The element buffer of the edges of a run of facets (0 until first needed).
    GLuint edgePattern = 0;
    bool outlinesAsLines = true;
    size_t builds = 0;

    const Buffer* Find(const IOvMesh3d& mesh, Kind kind);
    // Fills the triangle buffer bound to GL_ARRAY_BUFFER (three vertices a
    // facet); false when it could not be written.
    static bool FillTriangles(const IOvMesh3d& mesh);
    static void Draw(const Buffer& buffer, GLenum primitive);
    void DrawEdges(const Buffer& buffer);
};

// True when the current state draws triangles as outlines that lines drawn
// along their edges reproduce exactly: polygon mode GL_LINE on both sides, no
// face culling (a culled facet draws no outline), no line offset (which moves
// outlines but not lines), no line stipple (restarted per outline, not per
// line) and no two-sided lighting (back faces' outlines take the back colour).
bool OutlinesAreLines();
