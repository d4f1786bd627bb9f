// SPDX-License-Identifier: MIT
// The buffered geometry against one call per vertex: every renderer draws the
// same pixels through both, so the buffers (and the outlines drawn as lines)
// leave the view's look as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/glcanvas.h>

#include "COvMeshRenderer.h"
#include "OvViewTestHost.h"

namespace {

// A frame with a bare GL canvas, its context current.
class GlCanvasHost
{
public:
    explicit GlCanvasHost(const wxSize& size) : size(size)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "geometry test", wxPoint(0, 0), wxDefaultSize);
        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        canvas = new wxGLCanvas(frame, attributes);
        frame->SetClientSize(size);
        frame->Show();
        for (int i = 0; i < 400 && !(canvas->IsShownOnScreen() && canvas->GetClientSize() == size); ++i)
            PumpEvents(10);
        context = std::make_unique<wxGLContext>(canvas);
        canvas->SetCurrent(*context);
    }
    ~GlCanvasHost()
    {
        context.reset();
        frame->Destroy();
        PumpEvents(20);
    }
    GlCanvasHost(const GlCanvasHost&) = delete;
    GlCanvasHost& operator=(const GlCanvasHost&) = delete;

    // Draws with the view's lights and material set-up, the model turned so
    // that its facets face every way, and reads the frame back.
    wxImage Draw(bool culling, const std::function<void()>& drawing)
    {
        glViewport(0, 0, size.x, size.y);
        glClearColor(1, 1, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, double(size.x) / size.y, 0.3, 13);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, 0, 3, 0, 0, 0, 0, 1, 0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_NORMALIZE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        const float front[4] = {0, 0, 1, 0}, back[4] = {0, 0, -1, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, front);
        glLightfv(GL_LIGHT1, GL_POSITION, back);
        glRotatef(35, 1, 0.3f, 0);
        // Every frame starts from the same colour and material: a renderer
        // leaves the current colour as it last set it.
        const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glColor3ub(255, 255, 255);
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        if (culling)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        drawing();
        glFinish();
        wxImage image(size.x, size.y, false);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, image.GetData());
        return image;
    }

private:
    wxSize size;
    wxFrame* frame = nullptr;
    wxGLCanvas* canvas = nullptr;
    std::unique_ptr<wxGLContext> context;
};

struct PixelDifference
{
    size_t pixels = 0; // pixels that differ at all
    int largest = 0; // the largest difference of one channel
};

PixelDifference Compare(const wxImage& a, const wxImage& b)
{
    PixelDifference difference;
    const unsigned char *p = a.GetData(), *q = b.GetData();
    for (size_t i = 0; i < size_t(a.GetWidth()) * a.GetHeight(); ++i) {
        int largest = 0;
        for (size_t channel = 3 * i; channel < 3 * i + 3; ++channel)
            largest = std::max(largest, std::abs(int(p[channel]) - int(q[channel])));
        difference.pixels += largest > 0 ? 1 : 0;
        difference.largest = std::max(difference.largest, largest);
    }
    return difference;
}

TEST(OvMeshGeometryGl, OutlinesAsLinesDrawTheSamePixels)
{
    GlCanvasHost host(wxSize(480, 360));
    // Enough facets for several runs of the edge pattern and for packing on
    // more than one thread.
    OvMesh3d mesh;
    AddTorus(mesh, 330, 200);
    ASSERT_GT(mesh.FacetCount(), 2u * 65536u);
    const OvColour colour = 60 | (140 << 8) | (220 << 16);

    OvBufferedGeometry lines;
    // What the view drew before outlines were drawn as lines.
    OvBufferedGeometry outlines;
    outlines.DrawOutlinesAsLines(false);
    OvImmediateGeometry immediate;
    struct Case
    {
        OvRenderMode mode;
        const char* name;
    };
    const Case cases[] = {{OvRenderMode::Flat, "flat"},           {OvRenderMode::BoundingBox, "bbox"},
                          {OvRenderMode::Points, "points"},       {OvRenderMode::HiddenLines, "hidden"},
                          {OvRenderMode::FlatLines, "flatlines"}, {OvRenderMode::Wireframe, "wire"}};
    for (const Case& c : cases)
        for (const bool culling : {false, true})
            for (const bool selection : {false, true}) {
                const std::string name =
                    std::string(c.name) + (culling ? "-culled" : "") + (selection ? "-selected" : "");
                SCOPED_TRACE(name);
                const std::unique_ptr<COvMeshRenderer> renderer = MakeMeshRenderer(c.mode);
                const auto drawWith = [&](IOvMeshGeometry& geometry) {
                    return host.Draw(culling, [&] {
                        renderer->DrawMesh(geometry, mesh, colour);
                        if (selection)
                            renderer->DrawSelection(geometry, mesh, colour);
                    });
                };
                const wxImage drawn = drawWith(lines);
                const wxImage reference = drawWith(outlines);
                const wxImage perVertex = drawWith(immediate);
                const PixelDifference difference = Compare(drawn, reference);
                EXPECT_EQ(difference.pixels, 0u);
                // The buffers hold normals in bytes; lit, they may come out a
                // few levels away from float normals, never more: a facet
                // packed out of place would leave whole pixels wrong.
                EXPECT_LE(Compare(drawn, perVertex).largest, 4);
                if (difference.pixels != 0) {
                    SaveShot(drawn, "geometry-" + name + "-lines");
                    SaveShot(reference, "geometry-" + name + "-outlines");
                }
            }
    // One triangle buffer and one point buffer each, built once and drawn since.
    EXPECT_EQ(lines.BuildCount(), 2u);
    EXPECT_EQ(outlines.BuildCount(), 2u);
    lines.Clear();
    outlines.Clear();
}

} // namespace
