// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "OvViewCamera.h"

namespace {

// Tolerance for values computed in float. Figures quoted to four places, as in the projection
// table, use 1e-3 instead.
constexpr float kTol = 1e-4f;

// Extends an empty box by both corners. With min equal to max this gives a box of a single point,
// which the point case below relies on.
OvBoundingBox Box(OvPoint3d min, OvPoint3d max)
{
    OvBoundingBox b;
    b.Extend(min);
    b.Extend(max);
    return b;
}

TEST(OvViewCamera, ProjectionFigures)
{
    struct Case
    {
        float fov, clipNear, clipFar;
        float distance, nearPlane, farPlane;
    };
    // The rows fit distance = 1.75 / tan(fov / 2), near = max(distance - 2 x clipRatioNear, 0.1 x
    // distance) and far = distance + 10 x clipRatioFar. At 60 degrees the distance is 1.75 /
    // 0.57735 = 3.0311. A near ratio of 5 gives 3.0311 - 10, which is below the 0.30311 floor, so
    // the floor wins; a ratio of 0.01 gives 3.0311 - 0.02 = 3.0111. At 5 degrees the distance is
    // 1.75 / tan 2.5 = 40.0816, and a far ratio of 0.01 adds 0.1.
    const Case cases[] = {
        {60.0f, 5.0f, 1.0f, 3.0311f, 0.30311f, 13.0311f}, // the defaults: near at its 0.1 x d floor
        {60.0f, 0.01f, 1.0f, 3.0311f, 3.0111f, 13.0311f},
        {90.0f, 5.0f, 50.0f, 1.75f, 0.175f, 501.75f},
        {5.0f, 1.0f, 0.01f, 40.0816f, 38.0816f, 40.1816f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fov << " " << c.clipNear << " " << c.clipFar);
        OvViewCamera camera;
        camera.fov = c.fov;
        camera.clipRatioNear = c.clipNear;
        camera.clipRatioFar = c.clipFar;
        const OvProjection p = camera.Projection();
        EXPECT_NEAR(p.distance, c.distance, 1e-3f);
        EXPECT_NEAR(p.nearPlane, c.nearPlane, 1e-3f);
        EXPECT_NEAR(p.farPlane, c.farPlane, 1e-3f);
    }
}

TEST(OvViewCamera, OriginPlaneShowsAHalfHeightOf1Point75)
{
    for (const float fov : {5.0f, 60.0f, 90.0f}) {
        SCOPED_TRACE(fov);
        OvViewCamera camera;
        camera.fov = fov;
        // Projection times look-at, without the trackball. At every field of view, the point 1.75
        // up on the plane through the origin lands on the top edge of clip space (y / w = 1),
        // because the camera distance follows the view angle.
        const glm::mat4 m = camera.ProjectionMatrix(800, 600) * camera.LookAtMatrix();
        const glm::vec4 top = m * glm::vec4(0.0f, 1.75f, 0.0f, 1.0f);
        EXPECT_NEAR(top.y / top.w, 1.0f, kTol);
        // The right edge lies 1.75 times the 800 / 600 aspect out, about 2.333, so the visible
        // width follows the height.
        const glm::vec4 right = m * glm::vec4(1.75f * 800.0f / 600.0f, 0.0f, 0.0f, 1.0f);
        EXPECT_NEAR(right.x / right.w, 1.0f, kTol);
    }
}

// Where model point p lands after the trackball, looking down -z with +y up.
glm::vec3 ViewDirection(const OvViewCamera& camera, glm::vec3 axis)
{
    // Only the trackball's rotation is applied, and a w of 0 treats the input as a direction. The
    // result says which screen direction a model axis turns to.
    return glm::vec3(glm::mat4_cast(camera.trackball.track.rot) * glm::vec4(axis, 0.0f));
}

TEST(OvViewCamera, StandardViewsFitTheBoxAndFaceTheirSide)
{
    // For each view: which model axis points right on screen, which up, and
    // which toward the viewer (model z is up in every side view).
    struct Case
    {
        OvStandardView kind;
        const char* name;
        glm::vec3 right, up, toward;
    };
    const Case cases[] = {
        {OvStandardView::Top, "Top", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {OvStandardView::Bottom, "Bottom", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {OvStandardView::Left, "Left", {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {OvStandardView::Right, "Right", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {OvStandardView::Front, "Front", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {OvStandardView::Back, "Back", {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    // The box's centre is (1, 2, 2), so every view expects the translation -centre. Its diagonal
    // is sqrt(2² + 4² + 4²) = 6, and the expected scale 4 / 6 is 4 over that diagonal, the same
    // for every side.
    const OvBoundingBox box = Box({0, 0, 0}, {2, 4, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OvViewCamera camera;
        camera.SetStandardView(c.kind, 800, 600, box);
        EXPECT_NEAR(camera.trackball.track.sca, 4.0f / 6.0f, kTol);
        EXPECT_NEAR(camera.trackball.track.tra.x, -1.0f, kTol);
        EXPECT_NEAR(camera.trackball.track.tra.y, -2.0f, kTol);
        EXPECT_NEAR(camera.trackball.track.tra.z, -2.0f, kTol);
        EXPECT_NEAR(camera.fov, 60.0f, 1e-3f);
        // Model axes seen on screen: x right, y up, z toward the viewer.
        const glm::vec3 screenOfRight = ViewDirection(camera, c.right);
        const glm::vec3 screenOfUp = ViewDirection(camera, c.up);
        const glm::vec3 screenOfToward = ViewDirection(camera, c.toward);
        // Each mapped axis must reach 1 on its own screen axis. A view that is mirrored or has two
        // axes swapped fails at least one of the three checks.
        EXPECT_NEAR(screenOfRight.x, 1.0f, kTol);
        EXPECT_NEAR(screenOfUp.y, 1.0f, kTol);
        EXPECT_NEAR(screenOfToward.z, 1.0f, kTol);
    }
}

TEST(OvViewCamera, PerspectiveViewKeepsZUpAndMatchesItsRotation)
{
    OvViewCamera camera;
    camera.SetStandardView(OvStandardView::Perspective, 800, 600, Box({0, 0, 0}, {2, 4, 4}));
    // Only the upper 3 x 3 rotation block is compared; glm matrices are indexed [column][row].
    const glm::mat4 expected = OvViewCamera::StandardViewRotation(OvStandardView::Perspective);
    const glm::mat4 actual = glm::mat4_cast(camera.trackball.track.rot);
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(actual[col][row], expected[col][row], kTol);
    // Model +z, once turned, keeps a screen y above 0.9, so the model's up axis stays close to
    // vertical on screen.
    EXPECT_GT(ViewDirection(camera, {0, 0, 1}).y, 0.9f);
    EXPECT_NEAR(camera.trackball.track.sca, 4.0f / 6.0f, kTol);
}

TEST(OvViewCamera, StandardViewOfEmptyPointAndZeroHeightCases)
{
    // An empty box gives nothing to fit: the scale stays 1 and the translation stays 0.
    OvViewCamera empty;
    empty.SetStandardView(OvStandardView::Front, 800, 600, OvBoundingBox {});
    EXPECT_EQ(empty.trackball.track.sca, 1.0f);
    EXPECT_NEAR(glm::length(empty.trackball.track.tra), 0.0f, kTol);

    // A box of one point: centred, not scaled.
    OvViewCamera point;
    point.SetStandardView(OvStandardView::Top, 800, 600, Box({3, 3, 3}, {3, 3, 3}));
    EXPECT_EQ(point.trackball.track.sca, 1.0f);
    EXPECT_NEAR(point.trackball.track.tra.x, -3.0f, kTol);

    // The field of view set with the wheel survives a standard view.
    OvViewCamera wide;
    // One Shift notch of 120 raises the field of view from 60 to 72, as in the wheel table below.
    wide.Wheel(OvViewCamera::kModShift, 120);
    wide.SetStandardView(OvStandardView::Front, 800, 600, Box({0, 0, 0}, {2, 4, 4}));
    EXPECT_NEAR(wide.fov, 72.0f, 1e-3f);

    // A view without height keeps its field of view.
    OvViewCamera flat;
    flat.fov = 42.0f;
    // With a client height of 0, the field of view stays at 42 and the translation is still
    // finite. The scale comes from the box alone: 4 / 6, as before.
    flat.SetStandardView(OvStandardView::Perspective, 800, 0, Box({0, 0, 0}, {2, 4, 4}));
    EXPECT_EQ(flat.fov, 42.0f);
    EXPECT_TRUE(std::isfinite(flat.trackball.track.tra.x));
    EXPECT_NEAR(flat.trackball.track.sca, 4.0f / 6.0f, kTol);
}

TEST(OvViewCamera, ShotRoundTripKeepsTheTrackball)
{
    OvViewCamera camera;
    camera.trackball.track.rot = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    camera.trackball.track.tra = {1, -2, 0.5f};
    camera.trackball.track.sca = 2.5f;
    OvShot shot;
    // For an 800 x 600 frame, the focal length follows the 600 px height over 2 tan(0.5235988),
    // that is half of a 60 degree field. The centre sits at half the frame, (400, 300).
    OvViewCamera::InitialShot(shot, 800, 600);
    EXPECT_NEAR(shot.intrinsics.focalMm, 600 * 0.036916077 / (2 * std::tan(0.5235988)), 1e-4);
    EXPECT_EQ(shot.intrinsics.centerPx, glm::vec2(400, 300));
    const OvShot folded = OvViewCamera::ShotFromTrackball(shot, camera.trackball);
    OvTrackball back;
    // back starts with the camera's scale of 2.5 before the shot is read into it, so the checks
    // that follow cover only rotation and translation.
    back.track.sca = 2.5f;
    OvViewCamera::TrackballFromShot(folded, 0.0f, back);
    // q and -q are the same rotation, so the sign of back's quaternion is matched to the camera's
    // before components are compared.
    const float sign = glm::dot(back.track.rot, camera.trackball.track.rot) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(back.track.rot.w * sign, camera.trackball.track.rot.w, kTol);
    EXPECT_NEAR(back.track.rot.x * sign, camera.trackball.track.rot.x, kTol);
    // The shot's viewpoint is where the trackball puts the eye: the model
    // point that lands at the origin, seen from distance 0.
    EXPECT_NEAR(glm::length(back.track.tra - (-folded.extrinsics.tra)), 0.0f, kTol);
}

TEST(OvViewCamera, ButtonsAndModifiersChooseTheMode)
{
    struct Case
    {
        const char* what;
        int modifiers;
        const char* mode;
        OvViewCursor cursor;
    };
    // Ctrl wins over Alt, and Shift wins over Alt. Only Alt alone, or Ctrl with Shift, selects
    // ZMode, and ZMode shows no cursor.
    const Case cases[] = {
        {"plain", 0, "SphereMode", kOvCursorRotate},
        {"ctrl", OvViewCamera::kModCtrl, "PanMode", kOvCursorPan},
        {"shift", OvViewCamera::kModShift, "ScaleMode", kOvCursorZoom},
        {"alt", OvViewCamera::kModAlt, "ZMode", kOvCursorNone},
        // Ctrl and Shift together move along the line of sight, as Alt does (the
        // window manager usually takes Alt with a drag for itself).
        {"ctrl and shift", OvViewCamera::kModCtrl | OvViewCamera::kModShift, "ZMode", kOvCursorNone},
        {"ctrl beats alt", OvViewCamera::kModCtrl | OvViewCamera::kModAlt, "PanMode", kOvCursorPan},
        {"shift beats alt", OvViewCamera::kModShift | OvViewCamera::kModAlt, "ScaleMode", kOvCursorZoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OvViewCamera camera;
        camera.SetFrame(800, 600);
        EXPECT_TRUE(camera.LeftDown(400, 300, 600, c.modifiers));
        EXPECT_STREQ(camera.trackball.ModeName(), c.mode);
        EXPECT_EQ(camera.Cursor(), c.cursor);
        // Ending the left drag reports a change, clears currentButton and drops the cursor back to
        // none.
        EXPECT_TRUE(camera.EndDrag(OvTrackball::kButtonLeft));
        EXPECT_EQ(camera.trackball.currentButton, 0);
        EXPECT_EQ(camera.Cursor(), kOvCursorNone);
    }
}

TEST(OvViewCamera, KeysSwitchModesDuringALeftDrag)
{
    OvViewCamera camera;
    camera.SetFrame(800, 600);
    // KeyDown returns whether the mode changed, which is why it is false when no drag is under
    // way.
    EXPECT_FALSE(camera.KeyDown(OvViewKey::Shift)); // no drag: nothing
    camera.LeftDown(400, 300, 600, 0);
    EXPECT_TRUE(camera.KeyDown(OvViewKey::Shift));
    EXPECT_STREQ(camera.trackball.ModeName(), "ScaleMode");
    EXPECT_FALSE(camera.KeyDown(OvViewKey::Ctrl)); // one modifier at most
    EXPECT_STREQ(camera.trackball.ModeName(), "ScaleMode");
    EXPECT_TRUE(camera.KeyUp(OvViewKey::Shift));
    EXPECT_STREQ(camera.trackball.ModeName(), "SphereMode");
    EXPECT_FALSE(camera.KeyDown(OvViewKey::Other));

    // The middle button during a left drag does nothing, nor does its release.
    EXPECT_FALSE(camera.MiddleDown(400, 300, 600));
    EXPECT_FALSE(camera.EndDrag(OvTrackball::kButtonMiddle));
    EXPECT_STREQ(camera.trackball.ModeName(), "SphereMode");
    EXPECT_TRUE(camera.EndDrag(OvTrackball::kButtonLeft));
}

TEST(OvViewCamera, DragMovesUseClientCoordinatesWithYDown)
{
    OvViewCamera camera;
    camera.SetFrame(800, 600);
    camera.LeftDown(400, 300, 600, 0);
    // The call is given the 600 px height because Move flips y: client y 200 becomes trackball y
    // 600 - 200 = 400.
    camera.Move(400, 200, 600); // the mouse goes up on screen
    // Same as the trackball's (400,300) -> (400,400): about -x, the front turns up.
    EXPECT_NEAR(camera.trackball.track.rot.x, -0.206867f, kTol);
    // A camera with no drag started reports no change for a move.
    EXPECT_FALSE(OvViewCamera().Move(1, 1, 600));
}

TEST(OvViewCamera, WheelTargetsByModifiers)
{
    struct Case
    {
        int modifiers;
        int delta;
        OvWheelTarget target;
        float fov, clipNear, clipFar, scale;
    };
    // Shift moves the field of view by 12 per 120 of delta, clamped to 5..90: 1200 would reach
    // 180, and -12000 goes far below 5. Ctrl raises clipRatioNear by 1 per notch, up to 50. Ctrl
    // with Shift divides clipRatioFar by 1.2 for a notch toward the user. With no modifier the
    // scale becomes 1.2 to the power delta / 120, so -60 gives 1 / sqrt(1.2).
    const Case cases[] = {
        {OvViewCamera::kModShift, 120, OvWheelTarget::FieldOfView, 72.0f, 5.0f, 1.0f, 1.0f},
        {OvViewCamera::kModShift, 1200, OvWheelTarget::FieldOfView, 90.0f, 5.0f, 1.0f, 1.0f},
        {OvViewCamera::kModShift, -12000, OvWheelTarget::FieldOfView, 5.0f, 5.0f, 1.0f, 1.0f},
        {OvViewCamera::kModCtrl, 120, OvWheelTarget::ClipNear, 60.0f, 6.0f, 1.0f, 1.0f},
        {OvViewCamera::kModCtrl, 12000, OvWheelTarget::ClipNear, 60.0f, 50.0f, 1.0f, 1.0f},
        {OvViewCamera::kModCtrl | OvViewCamera::kModShift, -120, OvWheelTarget::ClipFar, 60.0f, 5.0f, 1.0f / 1.2f,
         1.0f},
        // One notch away from the user (positive) makes the model 1.2 times larger.
        {0, 120, OvWheelTarget::Trackball, 60.0f, 5.0f, 1.0f, 1.2f},
        {0, -60, OvWheelTarget::Trackball, 60.0f, 5.0f, 1.0f, 1.0f / std::sqrt(1.2f)},
        // Shift with a button held is no longer "exactly Shift": it goes to the trackball.
        {OvViewCamera::kModShift | OvViewCamera::kModButton, 120, OvWheelTarget::Trackball, 60.0f, 5.0f, 1.0f, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modifiers << " " << c.delta);
        OvViewCamera camera;
        EXPECT_EQ(camera.Wheel(c.modifiers, c.delta), c.target);
        EXPECT_NEAR(camera.fov, c.fov, kTol);
        EXPECT_NEAR(camera.clipRatioNear, c.clipNear, kTol);
        EXPECT_NEAR(camera.clipRatioFar, c.clipFar, kTol);
        EXPECT_NEAR(camera.trackball.track.sca, c.scale, kTol);
    }
}

TEST(OvViewCamera, WheelWithShiftDuringALeftDragLeavesTheCamera)
{
    OvViewCamera camera;
    camera.SetFrame(800, 600);
    camera.LeftDown(400, 300, 600, OvViewCamera::kModShift);
    // The drag itself started with Shift. The wheel then reports the trackball as its target but
    // changes neither the scale nor the field of view.
    EXPECT_EQ(camera.Wheel(OvViewCamera::kModShift | OvViewCamera::kModButton, 120), OvWheelTarget::Trackball);
    EXPECT_EQ(camera.trackball.track.sca, 1.0f);
    EXPECT_EQ(camera.fov, 60.0f);
}

} // namespace

#include <vector>

#include "OvMesh3d.h"
#include "OvUsedVertices.h"

namespace {

TEST(OvUsedVertices, EachUsedVertexOnceWithItsFirstFacetsNormal)
{
    OvMesh3d mesh;
    // Two facets sharing the edge (1,0,0)-(0,1,0): one facing +z, one facing -z.
    mesh.AddTriangle({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    mesh.AddTriangle({{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}});
    mesh.AddVertex({5, 5, 5}); // used by no facet
    struct Seen
    {
        OvPoint3d p, n;
    };
    std::vector<Seen> seen;
    // The callback receives each used vertex with a normal; the visits are gathered in order.
    ForEachUsedVertex(mesh, [&](const OvPoint3d& p, const OvPoint3d& n) { seen.push_back({p, n}); });
    ASSERT_EQ(seen.size(), 4u);
    const OvPoint3d up {0, 0, 1}, down {0, 0, -1};
    // (1,0,0) and (0,1,0) belong to both facets but keep the first facet's +z. (1,1,0) is used
    // only by the second facet, whose winding gives cross((0,1,0) - (1,0,0), (1,1,0) - (1,0,0)) =
    // (0,0,-1). The loose vertex (5,5,5) is skipped, which leaves four.
    const Seen expected[] = {{{0, 0, 0}, up}, {{1, 0, 0}, up}, {{0, 1, 0}, up}, {{1, 1, 0}, down}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].p, expected[i].p);
        EXPECT_EQ(seen[i].n, expected[i].n);
    }
}

} // namespace
