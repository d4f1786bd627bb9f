// SPDX-License-Identifier: MIT
// The view's camera and navigation without any window or OpenGL: the
// perspective set-up, the trackball driven by buttons, keys and the wheel, and
// the seven standard views fitted to a model's box. CVelmoraView is the thin
// shell that feeds it window events.
#pragma once

#include <glm/glm.hpp>

#include "OvMeshTypes.h"
#include "OvShot.h"
#include "OvTrackball.h"

struct OvProjection
{
    float distance = 0.0f; // eye to origin
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// Cursor ids of the navigation modes; 0 is "no cursor".
enum OvViewCursor
{
    kOvCursorNone = 0,
    kOvCursorRotate = 325,
    kOvCursorPan = 326,
    kOvCursorZoom = 327,
};

// The seven standard views, numbered as the view has always numbered them.
enum class OvStandardView
{
    Top = 0,
    Bottom = 1,
    Left = 2,
    Right = 3,
    Front = 4,
    Back = 5,
    Perspective = 6,
};

enum class OvViewKey
{
    Shift,
    Ctrl,
    Alt,
    Other,
};

// What a wheel step changed.
enum class OvWheelTarget
{
    FieldOfView,
    ClipNear,
    ClipFar,
    Trackball,
};

class OvViewCamera
{
public:
    static constexpr float kViewRatio = 1.75f;
    static constexpr float kPixelSizeMm = 0.036916077f;
    static constexpr float kFittedDiagonal = 4.0f;
    static constexpr float kWheelFactor = 1.2f;
    static constexpr float kNotch = 120.0f;
    static constexpr float kMinFov = 5.0f, kMaxFov = 90.0f;
    static constexpr float kMinClipRatio = 0.01f, kMaxClipRatio = 50.0f;
    static constexpr int kStandardViewCount = 7;

    // Modifier bits of a button press or a wheel step.
    static constexpr int kModCtrl = 1;
    static constexpr int kModShift = 2;
    static constexpr int kModAlt = 4;
    // A wheel step while a mouse button is held.
    static constexpr int kModButton = 8;

    OvTrackball trackball;
    float fov = 60.0f;
    float clipRatioFar = 1.0f;
    float clipRatioNear = 5.0f;

    OvViewCamera();

    // Camera distance 1.75 / tan(fov / 2) and the clipping planes.
    OvProjection Projection() const;
    glm::mat4 ProjectionMatrix(int width, int height) const;
    glm::mat4 LookAtMatrix() const;
    // Hands the frame's matrices and viewport to the trackball; false (and
    // nothing changed) for a viewport without area.
    bool SetFrame(int width, int height);

    // Mouse and keys; (x, y) are client coordinates with y downward and height
    // the client height. Each returns true when the picture or the cursor changes.
    bool LeftDown(int x, int y, int height, int modifiers);
    bool MiddleDown(int x, int y, int height);
    bool EndDrag(int button);
    bool Move(int x, int y, int height);
    bool KeyDown(OvViewKey key);
    bool KeyUp(OvViewKey key);
    OvWheelTarget Wheel(int modifiers, int delta);
    bool IsDragging() const { return (trackball.currentButton & OvTrackball::kMouseBits) != 0; }
    OvViewCursor Cursor() const;

    static glm::mat4 StandardViewRotation(OvStandardView kind);
    void FitTrackballToModel(const OvBoundingBox& box);
    // The standard view fitted to box in a client area of width x height.
    void SetStandardView(OvStandardView kind, int width, int height, const OvBoundingBox& box);
    static void InitialShot(OvShot& shot, int width, int height);
    static OvShot ShotFromTrackball(const OvShot& reference, const OvTrackball& trackball);
    static void TrackballFromShot(const OvShot& shot, float distance, OvTrackball& trackball);
};
