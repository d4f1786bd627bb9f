// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "OvTrackball.h"

namespace {

constexpr float kTol = 1e-4f;

// The view's camera: eye on +z at 1.75 / tan(fov / 2), looking at the origin.
void SetViewerCamera(OvTrackball& tb, float fovDegrees = 60.0f, int width = 800, int height = 600)
{
    // At the origin the view reaches 1.75 units from the centre to the top and bottom edges. At 60
    // degrees d is 1.75 / tan 30° ≈ 3.031, and with a 600-pixel height one pixel there is 1.75 /
    // 300 ≈ 0.005833 units.
    const float d = 1.75f / std::tan(glm::radians(fovDegrees) * 0.5f);
    const glm::mat4 projection =
        glm::perspective(glm::radians(fovDegrees), float(width) / float(height), 0.1f * d, d + 10.0f);
    const glm::mat4 modelview = glm::lookAt(glm::vec3(0, 0, d), glm::vec3(0), glm::vec3(0, 1, 0));
    tb.camera.SetView(projection, modelview, {0, 0, width, height});
}

// The viewer's camera, the left button held at the centre of the view, then
// the key pressed.
void HoldLeftThenKey(OvTrackball& tb, int key)
{
    SetViewerCamera(tb);
    // The button goes down before the key, so the key is added to a button that is already held.
    tb.MouseDown(400, 300, OvTrackball::kButtonLeft);
    tb.ButtonDown(key);
}

// q and -q are the same rotation.
void ExpectRotation(const glm::quat& actual, const glm::quat& expected, float tol = kTol)
{
    // A negative dot product means the signs disagree, so actual is flipped before its components
    // are compared.
    const float sign = glm::dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.w * sign, expected.w, tol);
    EXPECT_NEAR(actual.x * sign, expected.x, tol);
    EXPECT_NEAR(actual.y * sign, expected.y, tol);
    EXPECT_NEAR(actual.z * sign, expected.z, tol);
}

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tol = kTol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST(OvTrackball, ModeTableMatchesBitsExactly)
{
    struct Case
    {
        int bits;
        const char* name;
    };
    // Each case is a raw bit set. Only the exact combinations listed with a name give a mode, and
    // any extra bit, as in 1 + 16 + 32 or 1 + 2, gives none.
    const Case cases[] = {
        {0, ""},
        {1, "SphereMode"},
        {2 + 64, "SphereMode"},
        {1 + 32, "PanMode"},
        {2, "PanMode"},
        {8, "ScaleMode"},
        {1 + 16, "ScaleMode"},
        {1 + 64, "ZMode"},
        {1 + 16 + 32, ""}, // no key for the combination: no mode
        {8 + 16, ""},
        {4, ""},
        {1 + 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        OvTrackball tb;
        // ButtonDown alone picks the mode; no MouseDown comes first.
        tb.ButtonDown(c.bits);
        EXPECT_STREQ(tb.ModeName(), c.name);
    }
}

TEST(OvTrackball, RotationDragsFromTheWorkedExamples)
{
    struct Case
    {
        int ax, ay, bx, by;
        glm::quat rot; // w, x, y, z
    };
    // A 100-pixel drag turns by 2·acos(0.978369) ≈ 23.88°. The diagonal move of (60, 80) pixels is
    // also 100 long, and its axis splits 0.206867 into 0.8 and 0.6 parts, giving 0.165493 and
    // 0.124120. A larger y counts as up, so a move to y 400 turns about -x.
    const Case cases[] = {
        {400, 300, 500, 300, {0.978369f, 0.0f, 0.206867f, 0.0f}}, // right: about +y
        {400, 300, 400, 400, {0.978369f, -0.206867f, 0.0f, 0.0f}}, // up: the front turns up
        {400, 300, 460, 380, {0.978369f, -0.165493f, 0.124120f, 0.0f}}, // diagonal, same angle
        {400, 300, 700, 300, {0.657287f, 0.0f, 0.753641f, 0.0f}}, // onto the sheet
        {600, 300, 700, 300, {0.950873f, 0.0f, 0.309581f, 0.0f}}, // both on the sheet
        {400, 300, 800, 300, {0.414201f, 0.0f, 0.910185f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " -> " << c.bx << "," << c.by);
        OvTrackball tb;
        SetViewerCamera(tb);
        tb.MouseDown(c.ax, c.ay, OvTrackball::kButtonLeft);
        tb.MouseMove(c.bx, c.by);
        ExpectRotation(tb.track.rot, c.rot);
        // A zero tolerance: a rotation drag must leave translation and scale exactly as they were.
        ExpectVec(tb.track.tra, glm::vec3(0.0f), 0.0f);
        EXPECT_EQ(tb.track.sca, 1.0f);
        // Drags are absolute from the anchor: back at the anchor is the identity.
        tb.MouseMove(c.ax, c.ay);
        ExpectRotation(tb.track.rot, glm::quat(1, 0, 0, 0));
    }
}

TEST(OvTrackball, RotationMatrixTurnsTheModelTowardTheCursor)
{
    OvTrackball tb;
    SetViewerCamera(tb);
    tb.MouseDown(400, 300, OvTrackball::kButtonLeft);
    tb.MouseMove(500, 300);
    const glm::mat4 m = tb.Matrix();
    // glm is column-major: m[column][row].
    EXPECT_NEAR(m[0][0], 0.914412f, kTol);
    // cos 23.88° ≈ 0.914412 and sin 23.88° ≈ 0.404784: this is the same 100-pixel turn about +y as
    // above.
    EXPECT_NEAR(m[2][0], 0.404784f, kTol);
    EXPECT_NEAR(m[0][2], -0.404784f, kTol);
    EXPECT_NEAR(m[1][1], 1.0f, kTol);
    // The front point (0, 0, 1) moves right, with the cursor.
    EXPECT_GT((m * glm::vec4(0, 0, 1, 1)).x, 0.4f);
}

TEST(OvTrackball, RotationSpeedDependsOnTheFieldOfView)
{
    struct Case
    {
        float fov;
        int distance;
        float degrees;
        float tol;
    };
    // The same pixel distance turns further in a narrower field of view. 100 pixels give about
    // 34.3° at 5° but about 15.1° at 90°.
    const Case cases[] = {
        {60.0f, 1, 0.2240f, 0.001f}, // single precision: relative tolerance for tiny angles
        {5.0f, 100, 34.3126f, 0.01f},
        {90.0f, 100, 15.1213f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fov);
        OvTrackball tb;
        SetViewerCamera(tb, c.fov);
        tb.MouseDown(400, 300, OvTrackball::kButtonLeft);
        tb.MouseMove(400 + c.distance, 300);
        EXPECT_NEAR(glm::degrees(glm::angle(tb.track.rot)), c.degrees, c.tol);
    }
}

TEST(OvTrackball, HitSurfaceSwitchesFromSphereToSheetAt45Degrees)
{
    OvTrackball tb;
    SetViewerCamera(tb);
    struct Case
    {
        int x;
        glm::vec3 hit;
    };
    // On the sphere each hit has length 1, and on the sheet x·z is 0.5, as 0.712881·0.701379 and
    // 1.565616·0.319363 show. The switch falls between pixels 558 and 559, where x overtakes z, so
    // the hit passes 45 degrees.
    const Case cases[] = {
        {558, {0.706459f, 0.0f, 0.707753f}}, {559, {0.712881f, 0.0f, 0.701379f}}, {550, {0.657495f, 0.0f, 0.753458f}},
        {400, {0.0f, 0.0f, 1.0f}},           {700, {1.565616f, 0.0f, 0.319363f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // HitRotation returns an optional, which holds a point for every pixel tried here.
        const auto hit = tb.HitRotation({float(c.x), 300.0f});
        ASSERT_TRUE(hit);
        ExpectVec(*hit, c.hit);
    }
}

TEST(OvTrackball, PanFollowsTheCursorExactly)
{
    OvTrackball tb;
    SetViewerCamera(tb);
    tb.MouseDown(400, 300, OvTrackball::kButtonMiddle);
    tb.MouseMove(500, 350);
    // 100 pixels right and 50 up, at 0.005833 units per pixel, give 0.583333 and 0.291667.
    ExpectVec(tb.track.tra, {0.583333f, 0.291667f, 0.0f});

    // From a turned, scaled and moved state the model point under the anchor
    // ends under the cursor.
    OvTrackball moved;
    SetViewerCamera(moved);
    moved.track.sca = 0.5f;
    moved.track.rot = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    moved.track.tra = {1, 2, 3};
    // The anchor's point on the view plane, taken back through the inverse transform, is the model
    // point that must follow the cursor.
    const glm::vec3 anchorWorld = *moved.ViewPlanePoint({400, 300});
    const glm::vec3 modelPoint = glm::vec3(moved.InverseMatrix() * glm::vec4(anchorWorld, 1.0f));
    moved.MouseDown(400, 300, OvTrackball::kButtonMiddle);
    moved.MouseMove(500, 300);
    ExpectVec(moved.track.tra, {1.0f, 0.833333f, 3.0f});
    ExpectVec(glm::vec3(moved.Matrix() * glm::vec4(modelPoint, 1.0f)), *moved.ViewPlanePoint({500, 300}));
    // The gizmo's origin: the inverse transform of the centre.
    ExpectVec(glm::vec3(moved.track.InverseMatrix() * glm::vec4(0, 0, 0, 1)), {-1.0f, -0.833333f, -3.0f});
}

TEST(OvTrackball, ModifierPressedAfterTheButtonReanchors)
{
    OvTrackball tb;
    HoldLeftThenKey(tb, OvTrackball::kKeyCtrl);
    EXPECT_STREQ(tb.ModeName(), "PanMode");
    tb.MouseMove(410, 300); // only anchors
    ExpectVec(tb.track.tra, glm::vec3(0.0f), 0.0f);
    tb.MouseMove(510, 350);
    // The move from 410,300 to 510,350 is the same (100, 50) as the plain middle drag, so it gives
    // the same pan.
    ExpectVec(tb.track.tra, {0.583333f, 0.291667f, 0.0f});
}

TEST(OvTrackball, ScaleAndZDrags)
{
    OvTrackball scale;
    HoldLeftThenKey(scale, OvTrackball::kKeyShift);
    scale.MouseMove(400, 300);
    scale.MouseMove(400, 450);
    // 150 pixels down shrinks the scale to 0.759836; 300 pixels up from the same anchor gives √3 ≈
    // 1.732051.
    EXPECT_NEAR(scale.track.sca, 0.759836f, kTol);
    scale.MouseMove(400, 0);
    EXPECT_NEAR(scale.track.sca, 1.732051f, kTol);

    OvTrackball z;
    HoldLeftThenKey(z, OvTrackball::kKeyAlt);
    z.MouseMove(400, 300);
    z.MouseMove(400, 450);
    // Z mode moves along z: 150 pixels down gives -0.5.
    ExpectVec(z.track.tra, {0.0f, 0.0f, -0.5f});
}

TEST(OvTrackball, WheelScalesWithoutDisturbingTheButtons)
{
    OvTrackball tb;
    SetViewerCamera(tb);
    tb.MouseWheel(-1.0f);
    // Each wheel amount multiplies the scale by 1.2 to the power of minus that amount. -1 gives
    // 1.2, and then 0.5 gives 1.2·1.2^-0.5 = √1.2 ≈ 1.095445.
    EXPECT_NEAR(tb.track.sca, 1.2f, kTol);
    tb.MouseWheel(0.5f);
    EXPECT_NEAR(tb.track.sca, 1.095445f, kTol);
    EXPECT_EQ(tb.currentButton, 0);

    // Wheel with Shift held during a left drag has no mode: nothing changes.
    OvTrackball shift;
    HoldLeftThenKey(shift, OvTrackball::kKeyShift);
    shift.MouseWheel(-1.0f);
    EXPECT_EQ(shift.track.sca, 1.0f);
    EXPECT_STREQ(shift.ModeName(), "ScaleMode");
    // The left button and the Shift bit are both still held after the wheel.
    EXPECT_EQ(shift.currentButton, OvTrackball::kButtonLeft | OvTrackball::kKeyShift);
}

TEST(OvTrackball, WheelDuringARotationReanchorsTheDrag)
{
    OvTrackball tb;
    SetViewerCamera(tb);
    tb.MouseDown(400, 300, OvTrackball::kButtonLeft);
    tb.MouseMove(500, 300);
    tb.MouseWheel(-1.0f);
    EXPECT_NEAR(tb.track.sca, 1.2f, kTol);
    tb.MouseMove(520, 300); // only anchors
    // The rotation from the earlier 100-pixel drag survives the change of scale.
    EXPECT_NEAR(glm::degrees(glm::angle(tb.track.rot)), 23.8776f, 1e-3f);
    tb.MouseMove(600, 300);
    // The further 80 pixels from the new anchor combine with the kept rotation into one turn about
    // +y of 2·acos(0.877430) ≈ 57.3°.
    ExpectRotation(tb.track.rot, {0.877430f, 0.0f, 0.479705f, 0.0f});
}

TEST(OvTrackball, ResetDuringADragStartsFromTheResetState)
{
    OvTrackball tb;
    SetViewerCamera(tb);
    tb.MouseDown(400, 300, OvTrackball::kButtonLeft);
    tb.MouseMove(500, 300);
    tb.Reset();
    tb.MouseMove(500, 300); // anchors
    tb.MouseMove(500, 300);
    // After the reset the drag starts again from the identity, and the mode is kept.
    ExpectRotation(tb.track.rot, glm::quat(1, 0, 0, 0));
    EXPECT_STREQ(tb.ModeName(), "SphereMode");
}

TEST(OvTrackball, ZeroHeightViewportIgnoresDrags)
{
    for (int bits :
         {OvTrackball::kButtonLeft, OvTrackball::kButtonMiddle, OvTrackball::kButtonLeft | OvTrackball::kKeyShift,
          OvTrackball::kButtonLeft | OvTrackball::kKeyAlt}) {
        SCOPED_TRACE(bits);
        OvTrackball tb;
        // A viewport of height 0, with identity projection and modelview.
        tb.camera.SetView(glm::mat4(1.0f), glm::mat4(1.0f), {0, 0, 800, 0});
        // The mouse bits go to MouseDown and the modifier bits to ButtonDown, so the cases cover
        // rotation, pan, scale and z.
        tb.MouseDown(400, 0, bits & OvTrackball::kMouseBits);
        tb.ButtonDown(bits & OvTrackball::kModifierBits);
        tb.MouseMove(400, 0);
        tb.MouseMove(500, 0);
        EXPECT_EQ(tb.track.sca, 1.0f);
        ExpectVec(tb.track.tra, glm::vec3(0.0f), 0.0f);
        ExpectRotation(tb.track.rot, glm::quat(1, 0, 0, 0), 0.0f);
    }
}

TEST(OvTrackball, ScaleStaysPositiveAndFinite)
{
    OvTrackball tb;
    // 200 steps of 10 would multiply an unbounded scale by 1.2^-2000; the test expects it to stay
    // above zero with a finite inverse.
    for (int i = 0; i < 200; ++i)
        tb.MouseWheel(10.0f);
    EXPECT_GT(tb.track.sca, 0.0f);
    EXPECT_TRUE(std::isfinite(glm::determinant(tb.InverseMatrix())));
    // Then 400 steps the other way must not overflow the scale.
    for (int i = 0; i < 400; ++i)
        tb.MouseWheel(-10.0f);
    EXPECT_TRUE(std::isfinite(tb.track.sca));
}

TEST(OvTrackball, EndOfDragLeavesNoMode)
{
    OvTrackball tb;
    SetViewerCamera(tb);
    tb.MouseDown(400, 300, OvTrackball::kButtonLeft);
    // Releasing the only button clears the mode, so later moves change nothing.
    tb.MouseUp(400, 300, OvTrackball::kButtonLeft);
    EXPECT_STREQ(tb.ModeName(), "");
    tb.MouseMove(500, 300);
    tb.MouseMove(600, 300);
    ExpectRotation(tb.track.rot, glm::quat(1, 0, 0, 0), 0.0f);
}

} // namespace
