// SPDX-License-Identifier: MIT
#include "OvViewTestHost.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/imagpng.h>

#include <glm/gtc/matrix_transform.hpp>

// Each pass drains the application's pending events, dispatches whatever the active loop has
// queued, yields, then sleeps 5 ms. The do-while always runs at least one pass, so PumpEvents(0)
// still processes events once. With ms = 20 the deadline taken at entry allows roughly four
// passes.
void PumpEvents(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->ProcessPendingEvents();
        // The active loop is looked up again on each test because there may be none, for example
        // before the application's main loop has started.
        while (wxEventLoopBase::GetActive() && wxEventLoopBase::GetActive()->Pending())
            wxEventLoopBase::GetActive()->Dispatch();
        wxYield();
        // The short sleep keeps the loop from spinning while the window system delivers the next
        // events.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

// The view's client size is only reached once the window system has mapped and sized the frame.
// The loop therefore polls for up to 400 passes of about 10 ms each, roughly four seconds. If the
// size never matches, the constructor returns anyway and the tests run at whatever size the view
// has.
OvViewTestHost::OvViewTestHost(const wxSize& viewSize)
{
    frame = new wxFrame(nullptr, wxID_ANY, "view test", wxPoint(0, 0), wxDefaultSize);
    view = new CVelmoraView(frame);
    frame->SetClientSize(viewSize);
    frame->Show();
    // The view keeps this pointer to the host's own document member, so the document must outlive
    // the view.
    view->SetDocument(&document);
    for (int i = 0; i < 400 && !(view->IsShownOnScreen() && view->GetClientSize() == viewSize); ++i)
        PumpEvents(10);
    // After the size matches, a further 50 ms lets the first paints and resizes settle.
    PumpEvents(50);
}

OvViewTestHost::~OvViewTestHost()
{
    // wxWidgets defers deleting a destroyed top-level window to idle time. Pumping lets the frame
    // and its view really go before the host's document member, which the view points to, is
    // destroyed.
    frame->Destroy();
    PumpEvents(20);
}

wxImage OvViewTestHost::Shot()
{
    return view->Snapshot();
}

// This rebuilds the view's model-view matrix as the look-at matrix times the trackball rotation.
// It then projects through the camera's projection onto a viewport of the view's pixel size.
// glm::project counts window y upward from the bottom, so the row is flipped. For example, with a
// 640x480 viewport, window (320.7, 240.2) becomes pixel (320, 480 - 1 - 240 = 239).
wxPoint OvViewTestHost::ImagePoint(float x, float y, float z)
{
    const wxSize size = view->PixelSize();
    OvViewCamera& camera = view->Camera();
    const glm::mat4 modelview = camera.LookAtMatrix() * camera.trackball.Matrix();
    const glm::vec3 window = glm::project(glm::vec3(x, y, z), modelview, camera.ProjectionMatrix(size.x, size.y),
                                          glm::vec4(0, 0, size.x, size.y));
    return wxPoint(int(window.x), size.y - 1 - int(window.y));
}

// With x0 < x1 and y0 < y1, the corners (x0,y0), (x1,y0), (x1,y1) run counter-clockwise seen from
// +z, so both triangles face +z. Swapping the second and third corners reverses that winding,
// making them face -z. The two triangles share the diagonal from (x0,y0) to (x1,y1).
void AddSquare(OvMeshModel& model, float x0, float y0, float x1, float y1, float z, bool flipped,
               const std::string& group)
{
    OvTriangle3d a {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}}};
    OvTriangle3d b {{{x0, y0, z}, {x1, y1, z}, {x0, y1, z}}};
    if (flipped) {
        std::swap(a.p[1], a.p[2]);
        std::swap(b.p[1], b.p[2]);
    }
    for (const OvTriangle3d& t : {a, b}) {
        // A triangle for which the mesh returns OvNoIndex is left out of the group; the others are
        // added to the named group only when a name is given.
        const size_t facet = model.mesh.AddTriangle(t);
        if (facet != OvNoIndex && !group.empty())
            model.Group(group)->AddParentFacet(facet);
    }
}

// Bit 0 of a corner index picks hi.x, bit 1 picks hi.y and bit 2 picks hi.z. For example, corner 6
// is (lo.x, hi.y, hi.z). Each face {a, b, c, d} is split into the triangles (a, b, c) and (a, c,
// d), which keeps the face's winding.
void AddBox(OvMeshModel& model, OvPoint3d lo, OvPoint3d hi, const std::string& group)
{
    const auto corner = [&](int i) {
        return OvPoint3d {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    };
    // Each face as four corners counter-clockwise seen from outside.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces)
        for (const OvTriangle3d& t : {OvTriangle3d {{corner(f[0]), corner(f[1]), corner(f[2])}},
                                      OvTriangle3d {{corner(f[0]), corner(f[2]), corner(f[3])}}}) {
            const size_t facet = model.mesh.AddTriangle(t);
            if (facet != OvNoIndex && !group.empty())
                model.Group(group)->AddParentFacet(facet);
        }
}

void SaveShot(const wxImage& img, const std::string& name)
{
    // Nothing is written unless the environment variable is set and the image is valid. The PNG
    // handler is registered on first use, because wxImage can only save formats whose handler is
    // installed.
    const char* folder = std::getenv("VELMORA_VIEW_SHOTS");
    if (!folder || !img.IsOk())
        return;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    img.SaveFile(wxString::FromUTF8(std::string(folder) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}

// u runs around the main circle of radius 1 and v around the tube of radius 0.45. Both indices are
// taken modulo their counts, so index rings wraps to 0 and closes the surface. For example, with
// rings = 8, point(8, j) equals point(0, j). Each of the rings x sides quads adds two triangles.
void AddTorus(OvMesh3d& mesh, int rings, int sides)
{
    const auto point = [&](int i, int j) {
        const double u = 2 * M_PI * (i % rings) / rings, v = 2 * M_PI * (j % sides) / sides;
        const double r = 1.0 + 0.45 * std::cos(v);
        return OvPoint3d {float(r * std::cos(u)), float(r * std::sin(u)), float(0.45 * std::sin(v))};
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            mesh.AddTriangle({{point(i, j), point(i + 1, j), point(i + 1, j + 1)}});
            mesh.AddTriangle({{point(i, j), point(i + 1, j + 1), point(i, j + 1)}});
        }
    // All three new vertices lie on the line x = y at height 0.6, above the torus top at 0.45. The
    // facet built from them by index through AddFacet therefore has no area.
    const size_t a = mesh.AddVertex({-1.2f, -1.2f, 0.6f}), b = mesh.AddVertex({0.0f, 0.0f, 0.6f}),
                 c = mesh.AddVertex({1.2f, 1.2f, 0.6f});
    mesh.AddFacet(OvFacet::Of(a, b, c));
}
