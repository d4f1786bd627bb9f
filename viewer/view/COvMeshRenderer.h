// SPDX-License-Identifier: MIT
// The six render styles of the view. A renderer keeps no drawing state: it sets
// colours and GL state for each call, restores every attribute it changes
// beyond the current colour and normal, and hands the primitives to the
// geometry source it is given.
#pragma once

#include <memory>

#include "IOvMesh3d.h"
#include "OvColourHsv.h"
#include "OvMeshGeometry.h"
#include "OvMeshModel.h"

// The six render styles, numbered as the view has always numbered them.
enum class OvRenderMode
{
    Flat = 0,
    BoundingBox = 1,
    Points = 2,
    HiddenLines = 3,
    FlatLines = 4,
    Wireframe = 5,
};
inline constexpr int kOvRenderModeCount = 6;

class COvMeshRenderer
{
public:
    // The style this renderer draws.
    const OvRenderMode modeId;

    explicit COvMeshRenderer(OvRenderMode mode) : modeId(mode) {}
    virtual ~COvMeshRenderer() = default;
    // One mesh in one colour.
    virtual void DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) = 0;
    // The highlight of a selected group; the colour is ignored, highlights are yellow.
    virtual void DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) = 0;
    // Every group in its colour, in the model's group order; facets outside the groups are not drawn.
    virtual void DrawModel(IOvMeshGeometry& geometry, const OvMeshModel& model);
};

// The renderer of a style, or null for a value outside the six.
std::unique_ptr<COvMeshRenderer> MakeMeshRenderer(OvRenderMode modeId);

void SetGlColour(OvColour colour);

class COvMeshFillRenderer : public COvMeshRenderer
{
public:
    COvMeshFillRenderer() : COvMeshRenderer(OvRenderMode::Flat) {}
    void DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    void DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
};

class COvMeshBBoxRenderer : public COvMeshRenderer
{
public:
    COvMeshBBoxRenderer() : COvMeshRenderer(OvRenderMode::BoundingBox) {}
    void DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    void DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    // The twelve edges of the mesh's box; nothing for an empty box.
    static void DrawBox(const IOvMesh3d& mesh, OvColour colour, float width);
};

// The box's edges as two line loops and four lines, in the current normal.
void DrawBoxEdges(const OvBoundingBox& box);

class COvMeshPointsRenderer : public COvMeshRenderer
{
public:
    COvMeshPointsRenderer() : COvMeshRenderer(OvRenderMode::Points) {}
    void DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    void DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    static void DrawPoints(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour, float size);
};

class COvMeshHiddenRenderer : public COvMeshRenderer
{
public:
    COvMeshHiddenRenderer() : COvMeshRenderer(OvRenderMode::HiddenLines) {}
    void DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    void DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    void DrawModel(IOvMeshGeometry& geometry, const OvMeshModel& model) override;
    static void DrawHiddenMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour);
    // Every group writes its depth before any group draws lines.
    static void DrawHiddenModel(IOvMeshGeometry& geometry, const OvMeshModel& model);
};

class COvMeshFlatWireRenderer : public COvMeshRenderer
{
public:
    COvMeshFlatWireRenderer() : COvMeshRenderer(OvRenderMode::FlatLines) {}
    // The facets pushed back by a polygon offset, then their outlines in the
    // edge colour; each pass restores what it changes.
    void DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    void DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    static void DrawFacets(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour);
    static void DrawOutlines(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour);
};

class COvMeshWireRenderer : public COvMeshRenderer
{
public:
    COvMeshWireRenderer() : COvMeshRenderer(OvRenderMode::Wireframe) {}
    void DrawMesh(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    void DrawSelection(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour) override;
    static void DrawWire(IOvMeshGeometry& geometry, const IOvMesh3d& mesh, OvColour colour, float width);
};
