// SPDX-License-Identifier: MIT
#include "COvMeshRenderer.h"

void SetGlColour(OvColour colour)
{
    // glColor3ub gives full alpha, and the colour is left current for the caller.
    glColor3ub(ColourRed(colour), ColourGreen(colour), ColourBlue(colour));
}

void COvMeshRenderer::DrawModel(IOvMeshGeometry& geometry, const OvMeshModel& model)
{
    // A group name whose GroupMesh is null is skipped, so DrawMesh is called only with a mesh.
    for (const std::string& name : model.GroupNames())
        if (const OvSubmesh3d* group = model.GroupMesh(name))
            DrawMesh(geometry, *group, model.GroupColour(name));
}

std::unique_ptr<COvMeshRenderer> MakeMeshRenderer(OvRenderMode modeId)
{
    // Each case builds a fresh renderer. The switch names all six enumerators, so only a value
    // cast from outside the range falls through.
    switch (modeId) {
    case OvRenderMode::Flat:
        return std::make_unique<COvMeshFillRenderer>();
    case OvRenderMode::BoundingBox:
        return std::make_unique<COvMeshBBoxRenderer>();
    case OvRenderMode::Points:
        return std::make_unique<COvMeshPointsRenderer>();
    case OvRenderMode::HiddenLines:
        return std::make_unique<COvMeshHiddenRenderer>();
    case OvRenderMode::FlatLines:
        return std::make_unique<COvMeshFlatWireRenderer>();
    case OvRenderMode::Wireframe:
        return std::make_unique<COvMeshWireRenderer>();
    }
    return nullptr;
}

// Flat

void COvMeshFillRenderer::DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    SetGlColour(colour);
    geometry.DrawTriangles(mesh);
}

void COvMeshFillRenderer::DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    // Filled facets and the wire highlight lie at the same depth. The negative offset pulls the
    // highlight lines toward the viewer so they pass the depth test over the facets, and the push
    // restores the offset state afterwards.
    glPushAttrib(GL_POLYGON_BIT);
    glEnable(GL_POLYGON_OFFSET_LINE);
    glPolygonOffset(-1.0f, 1.0f);
    COvMeshWireRenderer().DrawSelection(geometry, mesh, colour);
    glPopAttrib();
}

// Bounding box

void DrawBoxEdges(const OvBoundingBox& b)
{
    const float x0 = b.min.x, y0 = b.min.y, z0 = b.min.z;
    const float x1 = b.max.x, y1 = b.max.y, z1 = b.max.z;
    // Each of the two faces, at z0 and at z1, is a strip of five vertices that returns to its
    // start, giving four edges each. The four lines below join the matching corners, for twelve
    // edges in all.
    for (const float z : {z0, z1}) {
        glBegin(GL_LINE_STRIP);
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
        glVertex3f(x0, y0, z);
        glEnd();
    }
    glBegin(GL_LINES);
    glVertex3f(x0, y0, z0);
    glVertex3f(x0, y0, z1);
    glVertex3f(x1, y0, z0);
    glVertex3f(x1, y0, z1);
    glVertex3f(x1, y1, z0);
    glVertex3f(x1, y1, z1);
    glVertex3f(x0, y1, z0);
    glVertex3f(x0, y1, z1);
    glEnd();
}

void COvMeshBBoxRenderer::DrawBox(const IOvMesh3d& mesh, OvColour colour, float width)
{
    glPushAttrib(GL_LINE_BIT);
    glLineWidth(width);
    const OvBoundingBox& b = mesh.BoundingBox();
    // The box is empty only when min exceeds max on all three axes. A box flat on one axis, say
    // min.z equal to max.z, is still drawn as a rectangle.
    const bool empty = b.min.x > b.max.x && b.min.y > b.max.y && b.min.z > b.max.z;
    if (!empty) {
        SetGlColour(colour);
        DrawBoxEdges(b);
    }
    glPopAttrib();
}

void COvMeshBBoxRenderer::DrawMesh(IOvMeshGeometry&, const IOvMesh3d& mesh, OvColour colour)
{
    DrawBox(mesh, colour, 1.5f);
}

void COvMeshBBoxRenderer::DrawSelection(IOvMeshGeometry&, const IOvMesh3d& mesh, OvColour)
{
    // Unlit, the highlight shows pure yellow. LEQUAL lets the wider yellow box replace the model's
    // own 1.5-wide box, which lies at exactly the same depth and would be rejected by a LESS test.
    glPushAttrib(GL_LIGHTING_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDepthFunc(GL_LEQUAL);
    DrawBox(mesh, kOvSelectionYellow, 3.0f);
    glPopAttrib();
}

// Points

void COvMeshPointsRenderer::DrawPoints(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour, float size)
{
    glPushAttrib(GL_POINT_BIT);
    // Smooth points are drawn round rather than square.
    glEnable(GL_POINT_SMOOTH);
    glPointSize(size);
    SetGlColour(colour);
    geometry.DrawPoints(mesh);
    glPopAttrib();
}

void COvMeshPointsRenderer::DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    DrawPoints(geometry, mesh, colour, 1.5f);
}

void COvMeshPointsRenderer::DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    // The yellow points lie exactly on the points drawn by DrawMesh, so LEQUAL lets them win. The
    // selection box follows with its own state.
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_LEQUAL);
    DrawPoints(geometry, mesh, kOvSelectionYellow, 3.0f);
    glPopAttrib();
    COvMeshBBoxRenderer().DrawSelection(geometry, mesh, colour);
}

// Hidden lines

namespace {

// The depth pass of hidden lines: faces pushed back, colours masked, unlit.
void BeginHiddenDepthPass()
{
    // Opens one attribute push that the caller closes with a single glPopAttrib after
    // BeginHiddenLinePass. Every state either pass changes lies under these three bits, so that
    // one pop undoes both passes.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Filled depth is pushed away from the viewer so that edges drawn later at the same depth are
    // not hidden by their own faces.
    glPolygonOffset(1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}

void BeginHiddenLinePass()
{
    // Lighting is switched on here whatever it was before the depth pass; the caller's pop puts
    // the earlier value back.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_LIGHTING);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

} // namespace

void COvMeshHiddenRenderer::DrawHiddenMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    // The faces write depth only. The lines then pass only where no nearer face lies, which hides
    // the back edges.
    BeginHiddenDepthPass();
    COvMeshFillRenderer().DrawMesh(geometry, mesh, colour);
    BeginHiddenLinePass();
    COvMeshWireRenderer().DrawMesh(geometry, mesh, colour);
    glPopAttrib();
}

void COvMeshHiddenRenderer::DrawHiddenModel(IOvMeshGeometry& geometry, const OvMeshModel& model)
{
    // For example, with DrawHiddenMesh called per group, group A's lines would be drawn before
    // group B's faces wrote depth. Because the depth pass writes no colour, A's lines behind B
    // would stay visible.
    BeginHiddenDepthPass();
    COvMeshFillRenderer().DrawModel(geometry, model);
    BeginHiddenLinePass();
    COvMeshWireRenderer().DrawModel(geometry, model);
    glPopAttrib();
}

void COvMeshHiddenRenderer::DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    DrawHiddenMesh(geometry, mesh, colour);
}

void COvMeshHiddenRenderer::DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    COvMeshWireRenderer().DrawSelection(geometry, mesh, colour);
}

void COvMeshHiddenRenderer::DrawModel(IOvMeshGeometry& geometry, const OvMeshModel& model)
{
    DrawHiddenModel(geometry, model);
}

// Flat lines

void COvMeshFlatWireRenderer::DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    // The outlines must come after the facets: they win the depth test only because DrawFacets has
    // pushed the facets' depth back.
    DrawFacets(geometry, mesh, colour);
    DrawOutlines(geometry, mesh, colour);
}

void COvMeshFlatWireRenderer::DrawFacets(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    glPushAttrib(GL_POLYGON_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    COvMeshFillRenderer().DrawMesh(geometry, mesh, colour);
    glPopAttrib();
}

void COvMeshFlatWireRenderer::DrawOutlines(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    glPushAttrib(GL_LINE_BIT | GL_POLYGON_BIT | GL_LIGHTING_BIT);
    // With colour material on, the edge colour feeds the lit ambient and diffuse material, so the
    // outlines stay lit. The fill renderer's triangles in line mode draw each triangle's three
    // edges.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.0f);
    COvMeshFillRenderer().DrawMesh(geometry, mesh, FlatLinesEdgeColour(colour));
    glPopAttrib();
}

void COvMeshFlatWireRenderer::DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    COvMeshWireRenderer().DrawSelection(geometry, mesh, colour);
}

// Wireframe

void COvMeshWireRenderer::DrawWire(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour, float width)
{
    glPushAttrib(GL_LINE_BIT | GL_POLYGON_BIT);
    glLineWidth(width);
    // Wireframe is the fill renderer's triangles drawn in line mode, so each triangle draws its
    // own edges and a shared edge is drawn once per triangle.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    COvMeshFillRenderer().DrawMesh(geometry, mesh, colour);
    glPopAttrib();
}

void COvMeshWireRenderer::DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    DrawWire(geometry, mesh, colour, 1.0f);
}

void COvMeshWireRenderer::DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour)
{
    glPushAttrib(GL_POLYGON_BIT);
    glEnable(GL_POLYGON_OFFSET_LINE);
    // The lines are pulled forward so the yellow wire wins over the model's own edges at the same
    // depth. The box highlight is added afterwards.
    glPolygonOffset(-1.0f, 1.0f);
    DrawWire(geometry, mesh, kOvSelectionYellow, 1.2f);
    glPopAttrib();
    COvMeshBBoxRenderer().DrawSelection(geometry, mesh, colour);
}
