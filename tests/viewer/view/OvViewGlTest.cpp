// SPDX-License-Identifier: MIT
// Pixel tests of the view on Mesa's software renderer: every expectation reads
// the frame back with glReadPixels. Set VELMORA_VIEW_SHOTS to a folder to keep
// the frames as PNG files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>

#include <wx/uiaction.h>

#include "OvFakeWheel.h"
#include "OvViewTestHost.h"

namespace {

// Channels are held as int so that differences can go negative without wrapping.
struct Rgb
{
    int r, g, b;
};

Rgb PixelAt(const wxImage& img, int x, int y)
{
    return {img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)};
}

void ExpectPixel(const wxImage& img, int x, int y, Rgb expected, int tol)
{
    // An ASSERT inside this void helper leaves only the helper; the calling test goes on to its
    // next check.
    ASSERT_TRUE(img.IsOk());
    const Rgb p = PixelAt(img, x, y);
    EXPECT_NEAR(p.r, expected.r, tol) << "at " << x << "," << y;
    EXPECT_NEAR(p.g, expected.g, tol) << "at " << x << "," << y;
    EXPECT_NEAR(p.b, expected.b, tol) << "at " << x << "," << y;
}

int CountPixels(const wxImage& img, wxRect area, const std::function<bool(Rgb)>& test)
{
    // The area is first clipped to the image, so Around near an edge stays in range. The bounds
    // are inclusive, since GetBottom and GetRight name the last row and column.
    area.Intersect(wxRect(0, 0, img.GetWidth(), img.GetHeight()));
    int count = 0;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            count += test(PixelAt(img, x, y)) ? 1 : 0;
    return count;
}

wxRect Whole(const wxImage& img)
{
    return wxRect(0, 0, img.GetWidth(), img.GetHeight());
}

wxRect Around(wxPoint p, int radius)
{
    // A square of side 2 x radius + 1 centred on p; a radius of 3 gives 7 x 7 = 49 pixels.
    return wxRect(p.x - radius, p.y - radius, 2 * radius + 1, 2 * radius + 1);
}

bool IsYellow(Rgb p)
{
    // Red and green near full with little blue: the colour of the selection highlight.
    return p.r > 230 && p.g > 230 && p.b < 60;
}

// The rings are lit mostly by the lights' green ambient terms: a dark green.
bool IsGreen(Rgb p)
{
    return p.g > 50 && p.g > p.r + 30 && p.g > p.b + 30;
}

bool IsRed(Rgb p)
{
    // OvColour keeps red in its lowest byte, so models coloured 0x0000FF draw red and are found
    // with this test.
    return p.r > 120 && p.g < 70 && p.b < 70;
}

void SendMouse(CVelmoraView* view, wxEventType type, wxPoint at, bool ctrl = false)
{
    // The event goes straight to the view's own handler, not through the X server. The left button
    // counts as held only for wxEVT_LEFT_DOWN, so a release sent this way has it up.
    wxMouseEvent event(type);
    event.SetEventObject(view);
    event.SetPosition(at);
    event.SetControlDown(ctrl);
    event.SetLeftDown(type == wxEVT_LEFT_DOWN);
    view->GetEventHandler()->ProcessEvent(event);
}

// Red 100, green 150, blue 200, with red in the lowest byte.
constexpr OvColour kSteelBlue = 100 | (150 << 8) | (200 << 16);

TEST(OvViewGl, GradientBackgroundAndTheEmptyModel)
{
    OvViewTestHost host;
    host.view->OnInitialUpdate();
    const wxImage img = host.Shot();
    SaveShot(img, "empty");
    ASSERT_TRUE(img.IsOk());
    const int w = img.GetWidth(), h = img.GetHeight();
    // Dark grey at the top, light bluish grey at the bottom, a vertical gradient between.
    ExpectPixel(img, 0, 0, {82, 82, 82}, 2);
    ExpectPixel(img, w - 1, 0, {82, 82, 82}, 2);
    ExpectPixel(img, 0, h - 1, {226, 226, 234}, 2);
    ExpectPixel(img, w - 1, h - 1, {226, 226, 234}, 2);
    // The middle is the mean of the two ends: (82 + 226) / 2 = 154 and (82 + 234) / 2 = 158.
    ExpectPixel(img, w / 2, h / 2, {154, 154, 158}, 3);
    // The empty model is recorded once and replayed; no selection is recorded.
    const size_t recordings = host.view->ModelRecordCount();
    // A second frame must replay the recording rather than record again, so the count stays as it
    // was.
    host.Shot();
    EXPECT_EQ(host.view->ModelRecordCount(), recordings);
    EXPECT_EQ(host.view->SelectionRecordCount(), 0u);
}

TEST(OvViewGl, FacingTriangleIsLitByBothLights)
{
    struct Case
    {
        const char* what;
        OvColour colour;
        bool flipped;
        Rgb expected;
    };
    // Global ambient 0.2, two light ambients of 0.1 and one full diffuse 0.8: 1.2 x the colour.
    const Case cases[] = {
        {"facing the viewer", kSteelBlue, false, {120, 180, 240}},
        {"facing away, lit from behind", kSteelBlue, true, {120, 180, 240}},
        {"white saturates", 0xFFFFFF, false, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OvViewTestHost host;
        AddSquare(host.document.model, -1, -1, 1, 1, 0, c.flipped);
        host.document.model.colour = c.colour;
        host.view->OnRenderFlat();
        host.view->OnInitialUpdate();
        host.view->OnViewTop();
        const wxImage img = host.Shot();
        ExpectPixel(img, img.GetWidth() / 2, img.GetHeight() / 2, c.expected, 3);
    }
}

TEST(OvViewGl, BackFaceCullingHidesFacetsTurnedAway)
{
    OvViewTestHost host;
    AddSquare(host.document.model, -1, -1, 1, 1, 0, true);
    host.document.model.colour = kSteelBlue;
    host.view->OnRenderFlat();
    host.view->OnInitialUpdate();
    host.view->OnViewTop();
    const wxImage before = host.Shot();
    const int cx = before.GetWidth() / 2, cy = before.GetHeight() / 2;
    ExpectPixel(before, cx, cy, {120, 180, 240}, 3);
    const size_t recordings = host.view->ModelRecordCount();

    // The switch is sent as the menu command, through the same handler the window's menu uses.
    wxCommandEvent command(wxEVT_MENU, ID_RENDER_BACKFACE_CULLING);
    host.view->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(host.view->IsCommandChecked(ID_RENDER_BACKFACE_CULLING));
    const wxImage after = host.Shot();
    SaveShot(after, "culled");
    // With its only facet culled, the centre shows the bare gradient's middle, (154, 154, 158).
    ExpectPixel(after, cx, cy, {154, 154, 158}, 3);
    // The switch leaves the recorded model as it is.
    EXPECT_EQ(host.view->ModelRecordCount(), recordings);
}

TEST(OvViewGl, SelectedGroupIsHighlightedInYellowInEveryMode)
{
    for (int mode = 0; mode < kOvRenderModeCount; ++mode) {
        SCOPED_TRACE(mode);
        OvViewTestHost host;
        AddSquare(host.document.model, -1, -1, 0, 0, 0, false, "a");
        AddSquare(host.document.model, 0.2f, 0.2f, 1, 1, 0, false, "b");
        host.document.model.SetGroupColour("a", 0x808080);
        host.document.model.SetGroupColour("b", 0x808080);
        host.view->SetRenderMode(static_cast<OvRenderMode>(mode));
        host.view->OnInitialUpdate();
        host.view->OnViewTop();
        // The second Shot only supplies the image size for Whole.
        EXPECT_EQ(CountPixels(host.Shot(), Whole(host.Shot()), IsYellow), 0);
        EXPECT_EQ(host.view->SelectionRecordCount(), 0u);

        // A group is selected by clearing wholeModel and naming the group. The selection hint then
        // makes the view record the highlight once.
        host.document.wholeModel = false;
        host.document.selectedGroup = "a";
        host.view->OnUpdate(kHintSelectionChanged);
        const wxImage img = host.Shot();
        SaveShot(img, "selection-mode" + std::to_string(mode));
        EXPECT_EQ(host.view->SelectionRecordCount(), 1u);
        // The yellow lies on group a's box, not on group b.
        const wxPoint corner = host.ImagePoint(-1, -1, 0);
        // Group a spans (-1, -1) to (0, 0), so its outer corner must carry some yellow. Group b's
        // far corner at (1, 1) must carry none.
        EXPECT_GT(CountPixels(img, Around(corner, 3), IsYellow), 3);
        const wxPoint otherCorner = host.ImagePoint(1, 1, 0);
        EXPECT_EQ(CountPixels(img, Around(otherCorner, 3), IsYellow), 0);

        // A name that names no group highlights nothing.
        host.document.selectedGroup = "missing";
        host.view->OnUpdate(kHintSelectionChanged);
        EXPECT_EQ(CountPixels(host.Shot(), Whole(img), IsYellow), 0);
    }
}

TEST(OvViewGl, HiddenLinesHideBackEdges)
{
    struct Case
    {
        OvRenderMode mode;
        bool backEdgeShows;
    };
    const Case cases[] = {{OvRenderMode::Wireframe, true}, {OvRenderMode::HiddenLines, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        OvViewTestHost host;
        // Seen from the top, the square at z 0.5 spans -1..1 and covers the smaller square at z
        // -0.5, whose edge at x 0.5 lies beneath it. The colour 0x0000FF draws red.
        AddSquare(host.document.model, -1, -1, 1, 1, 0.5f);
        AddSquare(host.document.model, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f);
        host.document.model.colour = 0x0000FF;
        host.view->SetRenderMode(c.mode);
        host.view->OnInitialUpdate();
        host.view->OnViewTop();
        const wxImage img = host.Shot();
        SaveShot(img, "hidden-mode" + std::to_string(int(c.mode)));
        const int backEdge = CountPixels(img, Around(host.ImagePoint(0.5f, 0, -0.5f), 2), IsRed);
        const int frontEdge = CountPixels(img, Around(host.ImagePoint(1, 0, 0.5f), 2), IsRed);
        EXPECT_GT(frontEdge, 0);
        if (c.backEdgeShows)
            EXPECT_GT(backEdge, 0);
        else
            EXPECT_EQ(backEdge, 0);
    }
}

TEST(OvViewGl, GizmoOnlyWhileRotating)
{
    OvViewTestHost host;
    AddSquare(host.document.model, -1, -1, 1, 1, 0);
    host.document.model.colour = 0x808080;
    host.view->OnInitialUpdate();
    const wxImage idle = host.Shot();
    const wxPoint centre(idle.GetWidth() / 2, idle.GetHeight() / 2);
    // No rings show while nothing is being dragged.
    EXPECT_EQ(CountPixels(idle, Whole(idle), IsGreen), 0);

    SendMouse(host.view, wxEVT_LEFT_DOWN, centre);
    EXPECT_STREQ(host.view->Camera().trackball.ModeName(), "SphereMode");
    const wxImage rotating = host.Shot();
    SaveShot(rotating, "gizmo");
    EXPECT_GT(CountPixels(rotating, Whole(rotating), IsGreen), 100);
    // Besides the green rings, the rotating frame must show some red: the x arrow.
    EXPECT_GT(CountPixels(rotating, Whole(rotating), IsRed), 5); // the x arrow
    // Drawn over the model: green shows inside the model's square too.
    EXPECT_GT(CountPixels(rotating, Around(centre, 120), IsGreen), 20);

    // Zooming in leaves the rings their size on screen.
    const auto greenWidth = [](const wxImage& img) {
        int left = img.GetWidth(), right = -1;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x)
                if (IsGreen(PixelAt(img, x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left;
    };
    const float scale = host.view->Camera().trackball.track.sca;
    // MouseWheel(-3) multiplies the scale by 1.2 three times, giving 1.728. The rings must keep
    // their width on screen within 2 px while the model grows.
    host.view->Camera().trackball.MouseWheel(-3.0f);
    EXPECT_NEAR(host.view->Camera().trackball.track.sca, scale * 1.728f, 1e-3f);
    EXPECT_NEAR(greenWidth(host.Shot()), greenWidth(rotating), 2);

    // Calling OnCompassIcon once hides the rings in the middle of the drag; calling it again
    // brings the setting back. After the button is released, no rings show either.
    host.view->OnCompassIcon();
    EXPECT_EQ(CountPixels(host.Shot(), Whole(rotating), IsGreen), 0);
    host.view->OnCompassIcon();
    SendMouse(host.view, wxEVT_LEFT_UP, centre);
    EXPECT_EQ(CountPixels(host.Shot(), Whole(rotating), IsGreen), 0);

    // A pan drag, begun with Ctrl, shows no rings.
    SendMouse(host.view, wxEVT_LEFT_DOWN, centre, true); // Ctrl: pan
    EXPECT_STREQ(host.view->Camera().trackball.ModeName(), "PanMode");
    EXPECT_EQ(CountPixels(host.Shot(), Whole(rotating), IsGreen), 0);
    SendMouse(host.view, wxEVT_LEFT_UP, centre);
}

TEST(OvViewGl, LogoStripSitsInTheLowerLeftCorner)
{
    OvViewTestHost host;
    host.view->OnInitialUpdate();
    host.Shot();
    const size_t recordings = host.view->ModelRecordCount();
    for (const wxSize size : {wxSize(640, 480), wxSize(500, 360)}) {
        SCOPED_TRACE(size.x);
        host.frame->SetClientSize(size);
        // The events are pumped so the resize reaches the canvas before the next frame.
        PumpEvents(150);
        const wxImage img = host.Shot();
        ASSERT_EQ(img.GetHeight(), size.y);
        SaveShot(img, "logo" + std::to_string(size.x));
        const int h = img.GetHeight();
        // Pixels that differ from the background of their row (read at the right edge).
        const auto differs = [&](int x, int y) {
            const Rgb p = PixelAt(img, x, y), bg = PixelAt(img, img.GetWidth() - 1, y);
            return std::abs(p.r - bg.r) + std::abs(p.g - bg.g) + std::abs(p.b - bg.b) > 60;
        };
        int inside = 0, outside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < img.GetWidth() - 1; ++x) {
                // The strip is 256 px wide from x 40 and 25 px high, with its bottom 30 px above
                // the image's bottom: rows h - 55 to h - 31. Every differing pixel must fall
                // inside it. The loop stops before the last column, which is the reference.
                const bool inStrip = x >= 40 && x < 40 + 256 && y >= h - 30 - 25 && y < h - 30;
                (inStrip ? inside : outside) += differs(x, y) ? 1 : 0;
            }
        EXPECT_GT(inside, 200);
        EXPECT_EQ(outside, 0);
    }
    // Resizing replays the recorded model.
    EXPECT_EQ(host.view->ModelRecordCount(), recordings);

    // The strip looks the same over a model with a highlighted group (the
    // highlight's yellow must not tint it).
    const wxImage plain = host.Shot();
    AddSquare(host.document.model, -1, -1, 1, 1, 0, false, "g");
    host.document.wholeModel = false;
    host.document.selectedGroup = "g";
    host.view->OnUpdate(kHintModelChanged);
    host.view->OnRenderWireframe();
    const wxImage selected = host.Shot();
    const int h = plain.GetHeight();
    int changed = 0;
    // Only blue is compared: the yellow highlight has almost no blue, so any tint from it would
    // show as a change in blue. Columns 60 to 295 lie within the strip.
    for (int y = h - 55; y < h - 30; ++y)
        for (int x = 60; x < 296; ++x)
            changed += std::abs(PixelAt(plain, x, y).b - PixelAt(selected, x, y).b) > 3 ? 1 : 0;
    EXPECT_EQ(changed, 0);
}

TEST(OvViewGl, ModelChangeRecordsAgain)
{
    OvViewTestHost host;
    AddSquare(host.document.model, -1, -1, 1, 1, 0, false, "g");
    host.view->OnInitialUpdate();
    host.Shot();
    const size_t first = host.view->ModelRecordCount();
    host.view->OnUpdate(kHintSelectionChanged); // whole model selected: nothing to record
    host.Shot();
    EXPECT_EQ(host.view->ModelRecordCount(), first);
    EXPECT_EQ(host.view->SelectionRecordCount(), 0u);
    host.document.wholeModel = false;
    host.document.selectedGroup = "g";
    // After the model hint with a group selected, two frames still yield just one new model
    // recording and one selection recording: the second frame replays them.
    host.view->OnUpdate(kHintModelChanged);
    host.Shot();
    host.Shot();
    EXPECT_EQ(host.view->ModelRecordCount(), first + 1);
    EXPECT_EQ(host.view->SelectionRecordCount(), 1u);
    // A new render mode records both the model and the selection again.
    host.view->OnRenderPoints();
    host.Shot();
    EXPECT_EQ(host.view->ModelRecordCount(), first + 2);
    EXPECT_EQ(host.view->SelectionRecordCount(), 2u);
    // Only the Points command shows as checked after the switch.
    for (int id : {ID_RENDER_BOUNDING_BOX, ID_RENDER_POINTS, ID_RENDER_WIREFRAME, ID_RENDER_HIDDEN_LINES,
                   ID_RENDER_FLAT_LINES, ID_RENDER_FLAT})
        EXPECT_EQ(host.view->IsCommandChecked(id), id == ID_RENDER_POINTS) << id;
}

TEST(OvViewGl, DragAndWheelThroughRealMouseEvents)
{
    OvViewTestHost host;
    AddSquare(host.document.model, -1, -1, 1, 1, 0);
    host.view->OnInitialUpdate();
    host.view->OnViewTop();
    host.Shot();
    const wxSize size = host.view->GetClientSize();
    // wxUIActionSimulator works in screen coordinates, so the view's centre is converted from
    // client to screen.
    const wxPoint centre = host.view->ClientToScreen(wxPoint(size.x / 2, size.y / 2));

    // These events pass through the X server like real ones; the pumping lets each one arrive
    // before the next.
    wxUIActionSimulator sim;
    sim.MouseMove(centre);
    PumpEvents(100);
    sim.MouseDown();
    PumpEvents(100);
    EXPECT_STREQ(host.view->Camera().trackball.ModeName(), "SphereMode");
    // Ten steps of 10 px make a 100 px drag to the right.
    for (int dx = 10; dx <= 100; dx += 10) {
        sim.MouseMove(centre + wxPoint(dx, 0));
        PumpEvents(20);
    }
    PumpEvents(100);
    sim.MouseUp();
    PumpEvents(100);
    // Once the button is released, no mode is active and ModeName is empty.
    EXPECT_STREQ(host.view->Camera().trackball.ModeName(), "");
    // A drag to the right turns the model about +y by about 24 degrees per 100 px
    // of a 600 px high view (the height here is 480).
    const glm::quat rot = host.view->Camera().trackball.track.rot;
    // The sign is normalised so that a turn about +y shows as a positive y. x stays near 0 because
    // the drag was horizontal.
    const float sign = rot.w < 0 ? -1.0f : 1.0f;
    EXPECT_GT(glm::degrees(glm::angle(rot)), 20.0f);
    EXPECT_GT(rot.y * sign, 0.1f);
    EXPECT_NEAR(rot.x, 0.0f, 0.02f);

    // One wheel notch away from the user (X button 4) makes the model 1.2 times larger.
    const float scale = host.view->Camera().trackball.track.sca;
    ASSERT_TRUE(FakeWheelNotch(true));
    PumpEvents(300);
    EXPECT_NEAR(host.view->Camera().trackball.track.sca, scale * 1.2f, 1e-3f);
}

} // namespace

namespace {

// A grey slab with a red block on top (+z), a green block at +x and a blue
// block at +y: every standard view shows which way the model is turned.
void AddMarkedModel(OvMeshModel& model)
{
    AddBox(model, {-1, -1, -0.5f}, {1, 1, 0.5f}, "body");
    AddBox(model, {-0.3f, -0.3f, 0.5f}, {0.3f, 0.3f, 1.2f}, "top");
    AddBox(model, {1, -0.25f, -0.25f}, {1.8f, 0.25f, 0.25f}, "x");
    AddBox(model, {-0.25f, 1, -0.25f}, {0.25f, 1.8f, 0.25f}, "y");
    // With red in the low byte, 0x0080FF is (255, 128, 0), the orange body. 0x0000FF is the red
    // top, 0x00FF00 the green x marker and 0xFF0000 the blue y marker.
    model.SetGroupColour("body", 0x0080FF);
    model.SetGroupColour("top", 0x0000FF);
    model.SetGroupColour("x", 0x00FF00);
    model.SetGroupColour("y", 0xFF0000);
}

bool IsOrange(Rgb p)
{
    return p.r > 200 && p.g > 90 && p.g < 200 && p.b < 60;
}

// Centre of the pixels that pass test, in image coordinates but with y up.
bool Centroid(const wxImage& img, const std::function<bool(Rgb)>& test, double& cx, double& cy)
{
    // Fewer than 20 matching pixels count as not seen. y is negated so that up is positive, as in
    // the table below.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (test(PixelAt(img, x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 20)
        return false;
    cx = sx / n;
    cy = -sy / n;
    return true;
}

bool IsBlue(Rgb p)
{
    return p.b > 120 && p.r < 70 && p.g < 70;
}

bool IsPureGreen(Rgb p)
{
    return p.g > 120 && p.r < 70 && p.b < 70;
}

TEST(OvViewGl, StandardViewsShowTheModelUpright)
{
    // Where each marker lies on screen: +1 right/up, -1 left/down, 0 hidden or central.
    struct Case
    {
        OvStandardView kind;
        const char* name;
        int topX, topY, xX, xY, yX, yY;
    };
    // In the top view, for example, the red top block is seen end-on over the body, so its row
    // holds (0, 0). The green x marker lies to the right, and the blue y marker lies above.
    const Case cases[] = {
        {OvStandardView::Top, "top", 0, 0, 1, 0, 0, 1},     {OvStandardView::Bottom, "bottom", 0, 0, -1, 0, 0, 1},
        {OvStandardView::Left, "left", 0, 1, 0, 0, -1, 0},  {OvStandardView::Right, "right", 0, 1, 0, 0, 1, 0},
        {OvStandardView::Front, "front", 0, 1, 1, 0, 0, 0}, {OvStandardView::Back, "back", 0, 1, -1, 0, 0, 0},
    };
    OvViewTestHost host;
    AddMarkedModel(host.document.model);
    host.view->OnRenderFlat();
    host.view->OnInitialUpdate();
    // An offset of more than 15 px from the body's centre counts as a side; anything within counts
    // as central.
    const auto side = [](double v) { return v > 15 ? 1 : v < -15 ? -1 : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.view->SetStandardView(c.kind);
        const wxImage img = host.Shot();
        SaveShot(img, std::string("view-") + c.name);
        // Marker positions relative to the centre of the body.
        double bodyX, bodyY;
        ASSERT_TRUE(Centroid(img, IsOrange, bodyX, bodyY));
        // relative() fills x and y, and the expectSide call that follows reads them, so each
        // marker's pair of calls must stay together.
        double x, y;
        const auto relative = [&](const std::function<bool(Rgb)>& test) {
            if (!Centroid(img, test, x, y))
                return false;
            x -= bodyX;
            y -= bodyY;
            return true;
        };
        // Only the directions that tell the turn are checked (a marker seen
        // end-on lands near the body's centre, or is hidden).
        const auto expectSide = [&](int expectedX, int expectedY) {
            if (expectedX != 0) {
                EXPECT_EQ(side(x), expectedX);
            }
            if (expectedY != 0) {
                EXPECT_EQ(side(y), expectedY);
            }
        };
        if (c.topX != 0 || c.topY != 0) {
            ASSERT_TRUE(relative(IsRed));
            expectSide(c.topX, c.topY);
        }
        if (c.xX != 0 || c.xY != 0) {
            ASSERT_TRUE(relative(IsPureGreen));
            expectSide(c.xX, c.xY);
        }
        if (c.yX != 0 || c.yY != 0) {
            ASSERT_TRUE(relative(IsBlue));
            expectSide(c.yX, c.yY);
        }
    }
    host.view->OnViewPerspective();
    const wxImage perspective = host.Shot();
    SaveShot(perspective, "view-perspective");
    double x, y, bodyX, bodyY;
    ASSERT_TRUE(Centroid(perspective, IsOrange, bodyX, bodyY));
    ASSERT_TRUE(Centroid(perspective, IsRed, x, y));
    // In the perspective view the red top block must sit more than 15 px above the body's centre,
    // which shows that z stays up.
    EXPECT_GT(y - bodyY, 15);
}

// The outlines of a large Flat Lines model drawn beside the window leave the
// same frame as drawn in the window after the facets, pixel for pixel: for the
// whole mesh and for a single group, with and without back-face culling.
TEST(OvViewGl, OutlinesDrawnBesideTheWindowLeaveTheSameFrame)
{
    // main allows the threads before any display opens; without that, no outlines could be drawn
    // beside the window.
    ASSERT_TRUE(OvSplitOutlines::ThreadsAllowed());
    for (const bool grouped : {false, true})
        for (const bool culling : {false, true}) {
            SCOPED_TRACE(std::string(grouped ? "one group" : "whole mesh") + (culling ? ", culled" : ""));
            OvViewTestHost host;
            OvMeshModel& model = host.document.model;
            AddTorus(model.mesh, 330, 200);
            model.colour = 60 | (140 << 8) | (220 << 16);
            if (grouped) {
                for (size_t facet = 0; facet < model.mesh.FacetCount(); ++facet)
                    model.Group("torus")->AddParentFacet(facet);
                model.SetGroupColour("torus", 200 | (90 << 8) | (40 << 16));
            }
            host.view->OnInitialUpdate();
            host.view->Camera().trackball.track.rot = glm::angleAxis(0.6f, glm::normalize(glm::vec3(1.0f, 0.3f, 0.0f)));
            // Culling is toggled only when the view's current state differs from the one wanted.
            if (culling != host.view->IsBackfaceCulling())
                host.view->OnBackfaceCulling();
            // A minimum of SIZE_MAX keeps the outlines in the window, drawn after the facets. A
            // minimum of 1 sends them beside the window, which SplitFrameCount rising by exactly
            // one confirms.
            host.view->SplitOutlines().SetMinimumFacets(SIZE_MAX);
            const wxImage ordered = host.Shot();
            host.view->SplitOutlines().SetMinimumFacets(1);
            const size_t before = host.view->SplitFrameCount();
            const wxImage split = host.Shot();
            EXPECT_EQ(host.view->SplitFrameCount(), before + 1);
            size_t differing = 0;
            for (int y = 0; y < split.GetHeight(); ++y)
                for (int x = 0; x < split.GetWidth(); ++x) {
                    const Rgb a = PixelAt(split, x, y), b = PixelAt(ordered, x, y);
                    // Every channel must match exactly: a single differing pixel fails.
                    differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
                }
            EXPECT_EQ(differing, 0u);
            if (differing != 0) {
                SaveShot(split, "split-outlines");
                SaveShot(ordered, "ordered-outlines");
            }
        }
}

TEST(OvViewGl, EveryRenderModeDrawsTheModel)
{
    OvViewTestHost host;
    AddMarkedModel(host.document.model);
    host.view->OnInitialUpdate();
    // A separate host with no model supplies the frame that each mode is compared with.
    const wxImage empty = [&] {
        OvViewTestHost bare;
        bare.view->OnInitialUpdate();
        return bare.Shot();
    }();
    struct Case
    {
        OvRenderMode mode;
        int command;
        const char* name;
    };
    const Case cases[] = {{OvRenderMode::Flat, ID_RENDER_FLAT, "flat"},
                          {OvRenderMode::BoundingBox, ID_RENDER_BOUNDING_BOX, "bbox"},
                          {OvRenderMode::Points, ID_RENDER_POINTS, "points"},
                          {OvRenderMode::HiddenLines, ID_RENDER_HIDDEN_LINES, "hidden"},
                          {OvRenderMode::FlatLines, ID_RENDER_FLAT_LINES, "flatlines"},
                          {OvRenderMode::Wireframe, ID_RENDER_WIREFRAME, "wire"}};
    int drawn[kOvRenderModeCount] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.view->SetRenderMode(c.mode);
        EXPECT_TRUE(host.view->IsCommandChecked(c.command));
        const wxImage img = host.Shot();
        SaveShot(img, std::string("mode-") + c.name);
        int changed = 0;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x) {
                const Rgb a = PixelAt(img, x, y), b = PixelAt(empty, x, y);
                // A pixel counts as drawn when its three channel differences together exceed 30.
                changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30 ? 1 : 0;
            }
        drawn[int(c.mode)] = changed;
        EXPECT_GT(changed, 50);
    }
    // Faces cover more than lines, lines more than points or the box alone.
    auto pixels = [&drawn](OvRenderMode mode) { return drawn[int(mode)]; };
    // The coverage order: faces cover more than lines, and lines more than points. The box alone
    // covers less than the faces.
    EXPECT_GT(pixels(OvRenderMode::Flat), pixels(OvRenderMode::Wireframe));
    EXPECT_GT(pixels(OvRenderMode::FlatLines), pixels(OvRenderMode::Wireframe));
    EXPECT_GT(pixels(OvRenderMode::Wireframe), pixels(OvRenderMode::Points));
    EXPECT_GT(pixels(OvRenderMode::Flat), pixels(OvRenderMode::BoundingBox));
}

} // namespace

#include <wx/dcmemory.h>

#include "OvViewPrintout.h"

namespace {

TEST(OvViewGl, DragMovesShareFramesInsteadOfQueueingThem)
{
    OvViewTestHost host;
    AddSquare(host.document.model, -1, -1, 1, 1, 0);
    host.view->OnInitialUpdate();
    PumpEvents(100);
    const wxPoint centre(host.view->GetClientSize().x / 2, host.view->GetClientSize().y / 2);
    SendMouse(host.view, wxEVT_LEFT_DOWN, centre);
    PumpEvents(100);
    const size_t before = host.view->FrameCount();
    // All fifty moves are handled synchronously, before the event loop gets a chance to draw.
    for (int i = 1; i <= 50; ++i) {
        wxMouseEvent move(wxEVT_MOTION);
        move.SetEventObject(host.view);
        move.SetPosition(centre + wxPoint(i, 0));
        move.SetLeftDown(true);
        host.view->GetEventHandler()->ProcessEvent(move);
    }
    // The moves only invalidate the window; no frame is drawn until the loop runs.
    EXPECT_EQ(host.view->FrameCount(), before);
    EXPECT_GT(std::abs(host.view->Camera().trackball.track.rot.y), 0.05f);
    PumpEvents(200);
    // Once the loop runs, the pending invalidations are drawn in one to three frames, not fifty.
    EXPECT_GE(host.view->FrameCount(), before + 1);
    EXPECT_LE(host.view->FrameCount(), before + 3);
    SendMouse(host.view, wxEVT_LEFT_UP, centre);
}

TEST(OvViewGl, CaptureLossEndsTheDrag)
{
    OvViewTestHost host;
    host.view->OnInitialUpdate();
    SendMouse(host.view, wxEVT_LEFT_DOWN, wxPoint(100, 100));
    EXPECT_TRUE(host.view->Camera().IsDragging());
    wxMouseCaptureLostEvent lost(host.view->GetId());
    lost.SetEventObject(host.view);
    // Losing the mouse capture must end the drag even though no button release arrives.
    host.view->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(host.view->Camera().IsDragging());
    EXPECT_STREQ(host.view->Camera().trackball.ModeName(), "");
}

TEST(OvViewGl, CursorsAreLoadedOncePerProcess)
{
    OvCursorCache& cache = OvCursorCache::Instance();
    // Each of these ids must give a usable cursor, and asking again must return the same object.
    // Id 328 gives none.
    for (const unsigned id : {325u, 326u, 327u}) {
        SCOPED_TRACE(id);
        const wxCursor* first = cache.GetCursor(id);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsOk());
        EXPECT_EQ(cache.GetCursor(id), first);
    }
    EXPECT_EQ(cache.GetCursor(328), nullptr);
}

TEST(OvViewGl, PrintoutPutsThePictureOnThePage)
{
    OvViewTestHost host;
    host.view->OnInitialUpdate();
    const wxImage picture = host.Shot();
    ASSERT_TRUE(picture.IsOk());
    // A white 400 x 600 page stands in for the printer's device context.
    wxBitmap page(400, 600);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    OvViewPrintout printout(picture);
    printout.SetDC(&dc);
    EXPECT_TRUE(printout.HasPage(1));
    EXPECT_FALSE(printout.HasPage(2));
    EXPECT_TRUE(printout.OnPrintPage(1));
    dc.SelectObject(wxNullBitmap);
    const wxImage printed = page.ConvertToImage();
    // 640 x 480 scaled to the page width: 400 x 300, centred vertically at 150..450.
    ExpectPixel(printed, 200, 100, {255, 255, 255}, 0);
    // Rows 153 and 446 lie 3 px inside the picture's top and bottom edges, clear of the white
    // margin. The tolerance of 6 allows for blending when the picture is scaled.
    ExpectPixel(printed, 200, 153, {82, 82, 82}, 6);
    ExpectPixel(printed, 200, 446, {226, 226, 234}, 6);
    ExpectPixel(printed, 200, 500, {255, 255, 255}, 0);
}

} // namespace

namespace {

TEST(OvViewLogo, TexelsStartWithThePicturesBottomRow)
{
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(DecodeLogoTexels(LogoPngData(), LogoPngSize(), rgba));
    // 256 x 256 texels of 4 bytes each.
    ASSERT_EQ(rgba.size(), 256u * 256u * 4u);
    // Only the strip (the picture's bottom 25 rows, texture rows 0 to 24) is drawn on.
    int opaqueInStrip = 0, opaqueAbove = 0;
    for (size_t row = 0; row < 256; ++row)
        for (size_t x = 0; x < 256; ++x)
            (row < 25 ? opaqueInStrip : opaqueAbove) += rgba[(row * 256 + x) * 4 + 3] > 0 ? 1 : 0;
    EXPECT_GT(opaqueInStrip, 200);
    EXPECT_EQ(opaqueAbove, 0);
}

TEST(OvViewLogo, DamagedPictureGivesNoTexels)
{
    std::vector<unsigned char> png(LogoPngData(), LogoPngData() + LogoPngSize());
    std::vector<unsigned char> rgba;
    // Three damaged inputs: an empty buffer, plain text, and the real picture cut off after half
    // its bytes.
    const std::vector<unsigned char> cases[] = {
        {},
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
        std::vector<unsigned char>(png.begin(), png.begin() + png.size() / 2), // cut short
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        EXPECT_FALSE(DecodeLogoTexels(bytes.data(), bytes.size(), rgba));
        // On failure the output is left empty, even though the same vector is reused across cases.
        EXPECT_TRUE(rgba.empty());
    }
}

} // namespace

namespace {

bool IsNotGrey(Rgb p)
{
    // The gradient's channels differ by at most 8 (226 against 234), which stays below these
    // limits; any model colour would exceed them.
    return std::abs(p.r - p.g) > 12 || std::abs(p.g - p.b) > 12 || std::abs(p.r - p.b) > 16;
}

TEST(OvViewGl, EmptyModelDrawsNothingInAnyMode)
{
    OvViewTestHost host;
    host.view->OnInitialUpdate();
    for (int mode = 0; mode < kOvRenderModeCount; ++mode) {
        SCOPED_TRACE(mode);
        host.view->SetRenderMode(static_cast<OvRenderMode>(mode));
        const wxImage img = host.Shot();
        // Only the gradient and the logo strip.
        const int h = img.GetHeight();
        // The bottom 60 rows are skipped because the logo strip occupies rows h - 55 to h - 31.
        EXPECT_EQ(CountPixels(img, wxRect(0, 0, img.GetWidth(), h - 60), IsNotGrey), 0);
    }
}

TEST(OvViewGl, FacetsOutsideEveryGroupAreNotDrawn)
{
    OvViewTestHost host;
    // The left square is the only group member. 0x0000FF draws red.
    AddSquare(host.document.model, -1, -1, -0.2f, 1, 0, false, "left");
    AddSquare(host.document.model, 0.2f, -1, 1, 1, 0); // in no group
    host.document.model.SetGroupColour("left", 0x0000FF);
    host.document.model.colour = 0x0000FF;
    host.view->OnRenderFlat();
    host.view->OnInitialUpdate();
    host.view->OnViewTop();
    const wxImage img = host.Shot();
    EXPECT_GT(CountPixels(img, Around(host.ImagePoint(-0.6f, 0, 0), 5), IsRed), 100);
    // The ungrouped square, on the right, must not be drawn while groups exist.
    EXPECT_EQ(CountPixels(img, Around(host.ImagePoint(0.6f, 0, 0), 5), IsRed), 0);

    // Without groups the whole mesh is drawn in the model's colour.
    host.document.model.currentGroup = nullptr;
    host.document.model.groups.clear();
    // With currentGroup and groups cleared and the model hint sent, the ungrouped square is drawn
    // too, in the model's own colour, also red.
    host.view->OnUpdate(kHintModelChanged);
    const wxImage whole = host.Shot();
    EXPECT_GT(CountPixels(whole, Around(host.ImagePoint(0.6f, 0, 0), 5), IsRed), 100);
}

} // namespace
