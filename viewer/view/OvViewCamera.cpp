// SPDX-License-Identifier: MIT
#include "OvViewCamera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

constexpr float kPi = 3.1415927f;

float HalfFovTangent(float fovDegrees)
{
    // This is the tangent of half the angle, in radians. For example, 90 degrees gives tan(45
    // degrees) = 1.
    return std::tan(fovDegrees * 0.5f * kPi / 180.0f);
}

} // namespace

OvViewCamera::OvViewCamera()
{
    trackball.center = glm::vec3(0.0f);
    trackball.radius = 1.0f;
}

OvProjection OvViewCamera::Projection() const
{
    OvProjection p;
    // The distance comes from kViewRatio and the tangent of half the field of view.
    p.distance = kViewRatio / HalfFovTangent(fov);
    // For example, with distance 2 and clipRatioNear 1, near would be 0. The check below raises it
    // to 0.2, a tenth of the distance, so near stays positive.
    p.nearPlane = p.distance - 2.0f * clipRatioNear;
    p.farPlane = p.distance + 10.0f * clipRatioFar;
    if (0.1f * p.distance >= p.nearPlane)
        p.nearPlane = 0.1f * p.distance;
    return p;
}

glm::mat4 OvViewCamera::ProjectionMatrix(int width, int height) const
{
    const OvProjection p = Projection();
    // A height of zero or less falls back to aspect 1 rather than dividing by it.
    const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
    return glm::perspective(glm::radians(fov), aspect, p.nearPlane, p.farPlane);
}

glm::mat4 OvViewCamera::LookAtMatrix() const
{
    // The eye sits on +z at the projection distance, looks at the origin and has y up.
    return glm::lookAt(glm::vec3(0.0f, 0.0f, Projection().distance), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

bool OvViewCamera::SetFrame(int width, int height)
{
    // Empty sizes are rejected and the view is left as it was.
    if (width <= 0 || height <= 0)
        return false;
    trackball.camera.SetView(ProjectionMatrix(width, height), LookAtMatrix(), {0, 0, width, height});
    return true;
}

bool OvViewCamera::LeftDown(int x, int y, int height, int modifiers)
{
    if (IsDragging())
        return false;
    // Window y runs down and GL y runs up. With height 600, window y 10 becomes 590.
    trackball.MouseDown(x, height - y, OvTrackball::kButtonLeft);
    // One modifier at most: Ctrl before Shift before Alt. Ctrl and Shift together
    // stand for Alt, which most window managers keep for moving windows.
    if ((modifiers & kModCtrl) && (modifiers & kModShift))
        trackball.ButtonDown(OvTrackball::kKeyAlt);
    else if (modifiers & kModCtrl)
        trackball.ButtonDown(OvTrackball::kKeyCtrl);
    else if (modifiers & kModShift)
        trackball.ButtonDown(OvTrackball::kKeyShift);
    else if (modifiers & kModAlt)
        trackball.ButtonDown(OvTrackball::kKeyAlt);
    return true;
}

bool OvViewCamera::MiddleDown(int x, int y, int height)
{
    if (IsDragging())
        return false;
    trackball.MouseDown(x, height - y, OvTrackball::kButtonMiddle);
    return true;
}

bool OvViewCamera::EndDrag(int button)
{
    // Only a button that is held ends the drag.
    if (!(trackball.currentButton & button))
        return false;
    trackball.MouseUp(0, 0, button);
    // All bits are cleared, modifiers included, and SetCurrentAction then picks the mode for no
    // buttons.
    trackball.currentButton = 0;
    trackball.SetCurrentAction();
    return true;
}

bool OvViewCamera::Move(int x, int y, int height)
{
    if (!IsDragging())
        return false;
    trackball.MouseMove(x, height - y);
    return true;
}

namespace {

int KeyBit(OvViewKey key)
{
    switch (key) {
    case OvViewKey::Shift:
        return OvTrackball::kKeyShift;
    case OvViewKey::Ctrl:
        return OvTrackball::kKeyCtrl;
    case OvViewKey::Alt:
        return OvTrackball::kKeyAlt;
    case OvViewKey::Other:
        break;
    }
    return 0;
}

} // namespace

bool OvViewCamera::KeyDown(OvViewKey key)
{
    const int bits = trackball.currentButton;
    const int bit = KeyBit(key);
    // A key counts only during a left drag, only if no modifier is already held, and only for
    // Shift, Ctrl or Alt.
    if (!(bits & OvTrackball::kButtonLeft) || (bits & OvTrackball::kModifierBits) || bit == 0)
        return false;
    trackball.ButtonDown(bit);
    return true;
}

bool OvViewCamera::KeyUp(OvViewKey key)
{
    const int bit = KeyBit(key);
    if (!(trackball.currentButton & OvTrackball::kModifierBits) || bit == 0)
        return false;
    trackball.ButtonUp(bit);
    return true;
}

OvWheelTarget OvViewCamera::Wheel(int modifiers, int delta)
{
    // The factor is kWheelFactor to the power delta / kNotch. Two notches square it, and the
    // opposite direction inverts it.
    const float notch = float(delta) / kNotch;
    const float factor = std::pow(kWheelFactor, notch);
    // Modifiers must match exactly, so Alt, or Shift with Alt, falls through to the trackball.
    switch (modifiers) {
    case kModShift:
        fov = glm::clamp(fov * factor, kMinFov, kMaxFov);
        return OvWheelTarget::FieldOfView;
    case kModCtrl:
        clipRatioNear = glm::clamp(clipRatioNear * factor, kMinClipRatio, kMaxClipRatio);
        return OvWheelTarget::ClipNear;
    case kModCtrl | kModShift:
        clipRatioFar = glm::clamp(clipRatioFar * factor, kMinClipRatio, kMaxClipRatio);
        return OvWheelTarget::ClipFar;
    default:
        // The trackball gets the notch with its sign reversed.
        trackball.MouseWheel(-notch);
        return OvWheelTarget::Trackball;
    }
}

OvViewCursor OvViewCamera::Cursor() const
{
    switch (trackball.currentMode) {
    case OvTrackMode::Sphere:
        return kOvCursorRotate;
    case OvTrackMode::Pan:
        return kOvCursorPan;
    case OvTrackMode::Scale:
        return kOvCursorZoom;
    // Z and None modes show no cursor.
    case OvTrackMode::Z:
    case OvTrackMode::None:
        break;
    }
    return kOvCursorNone;
}

glm::mat4 OvViewCamera::StandardViewRotation(OvStandardView kind)
{
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    constexpr float kHalfPi = 1.5707964f;
    // Every side view looks at the model with its z axis up the screen: Front
    // from -y, Back from +y, Left from -x, Right from +x.
    switch (kind) {
    case OvStandardView::Top:
        return glm::mat4(1.0f);
    case OvStandardView::Bottom:
        return RotationMatrix(kPi, y);
    case OvStandardView::Left:
        return RotationMatrix(-kHalfPi, x) * RotationMatrix(kHalfPi, z);
    case OvStandardView::Right:
        return RotationMatrix(-kHalfPi, x) * RotationMatrix(-kHalfPi, z);
    case OvStandardView::Front:
        return RotationMatrix(-kHalfPi, x);
    case OvStandardView::Back:
        return RotationMatrix(-kHalfPi, x) * RotationMatrix(kPi, z);
    case OvStandardView::Perspective:
        return RotationMatrix(-1.3089970f, x) * RotationMatrix(-1.0471976f, z);
    }
    return glm::mat4(1.0f);
}

void OvViewCamera::FitTrackballToModel(const OvBoundingBox& box)
{
    trackball.Reset();
    // A box counts as empty only when min exceeds max on all three axes. It then leaves the
    // trackball reset.
    if (box.min.x > box.max.x && box.min.y > box.max.y && box.min.z > box.max.z)
        return;
    const double dx = double(box.max.x) - box.min.x, dy = double(box.max.y) - box.min.y,
                 dz = double(box.max.z) - box.min.z;
    // For a box from (0, 0, 0) to (3, 4, 0), the diagonal is 5, the scale is kFittedDiagonal / 5
    // and the translation is -(1.5, 2, 0).
    const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A box of one point (or one too large for floats) is not scaled.
    const double scale = diagonal > 0.0 && std::isfinite(diagonal) ? kFittedDiagonal / diagonal : 1.0;
    trackball.track.sca = float(scale);
    trackball.track.tra =
        -glm::vec3(box.min.x + 0.5f * (box.max.x - box.min.x), box.min.y + 0.5f * (box.max.y - box.min.y),
                   box.min.z + 0.5f * (box.max.z - box.min.z));
    // A centre that is not finite is replaced by no translation.
    if (!std::isfinite(trackball.track.tra.x) || !std::isfinite(trackball.track.tra.y) ||
        !std::isfinite(trackball.track.tra.z))
        trackball.track.tra = glm::vec3(0.0f);
}

void OvViewCamera::InitialShot(OvShot& shot, int width, int height)
{
    shot.intrinsics.viewportPx = {width, height};
    shot.intrinsics.pixelSizeMm = {kPixelSizeMm, kPixelSizeMm};
    // The centre is taken by integer halves, so width 801 gives 400.
    shot.intrinsics.centerPx = {float(width / 2), float(height / 2)};
    shot.intrinsics.distortionCenterPx = shot.intrinsics.centerPx;
    // The focal length is half the viewport height in millimetres over the tangent of that
    // constant half angle.
    shot.intrinsics.focalMm = float(double(float(height) * kPixelSizeMm) / (2.0 * double(std::tan(0.5235988f))));
    shot.extrinsics.rot = glm::mat4(1.0f);
    shot.extrinsics.tra = glm::vec3(0.0f);
}

OvShot OvViewCamera::ShotFromTrackball(const OvShot& reference, const OvTrackball& tb)
{
    const glm::mat4 m = reference.GetWorldToExtrinsicsMatrix() * tb.Matrix();
    // The translation is the last column. a is the linear part, with that column cleared.
    const glm::vec3 translation(m[3]);
    glm::mat4 a = m;
    a[3] = glm::vec4(0.0f, 0.0f, 0.0f, m[3][3]);
    const double det = glm::determinant(a);
    // The cube root of the determinant removes a uniform scale: scale 2 gives determinant 8 and k
    // = 0.5. A singular matrix keeps k = 1.
    const float k = det != 0.0 ? float(1.0 / std::cbrt(det)) : 1.0f;
    OvShot shot = reference;
    glm::mat4 rotation = a * k;
    rotation[3][3] = 1.0f;
    shot.extrinsics.rot = rotation;
    // The shot's position is minus the scaled translation, taken back through the transposed
    // rotation.
    shot.extrinsics.tra = -k * TransformPoint(glm::transpose(rotation), translation);
    return shot;
}

void OvViewCamera::TrackballFromShot(const OvShot& shot, float distance, OvTrackball& tb)
{
    const glm::quat q = glm::normalize(glm::quat_cast(glm::mat3(shot.extrinsics.rot)));
    tb.track.rot = q;
    // The shot's translation is negated, then moved by distance along the view axis rotated into
    // the model's frame. It is divided by the track's scale, which must be nonzero, to put it in
    // model units.
    tb.track.tra = -shot.extrinsics.tra;
    const glm::vec3 p = glm::conjugate(q) * glm::vec3(0.0f, 0.0f, distance);
    tb.track.tra += p / tb.track.sca;
}

void OvViewCamera::SetStandardView(OvStandardView kind, int width, int height, const OvBoundingBox& box)
{
    OvShot shot;
    InitialShot(shot, width, height);
    // The focal length is derived from the current field of view, so the recomputation below gives
    // back that field of view up to float rounding.
    shot.intrinsics.focalMm = float(height) * shot.intrinsics.pixelSizeMm.y / (2.0f * HalfFovTangent(fov));
    shot.extrinsics.rot = StandardViewRotation(kind);
    FitTrackballToModel(box);
    const float distance = kViewRatio / HalfFovTangent(fov);
    // The shot is set back by the view distance along its own view axis.
    shot.extrinsics.tra += TransformPoint(glm::inverse(shot.extrinsics.rot), glm::vec3(0.0f, 0.0f, distance));
    const OvShot shot2 = ShotFromTrackball(shot, trackball);
    // A view without height has no focal length: the field of view stays as it is.
    const OvShotIntrinsics& in = shot2.intrinsics;
    if (in.viewportPx.y > 0 && in.focalMm > 0.0f) {
        const float recomputed =
            2.0f * std::atan(float(in.viewportPx.y) * in.pixelSizeMm.y / (2.0f * in.focalMm)) * 180.0f / kPi;
        if (std::isfinite(recomputed))
            fov = recomputed;
    }
    // Reset would drop the fitted scale that TrackballFromShot divides by, so the scale is kept
    // across it.
    const float scale = trackball.track.sca;
    trackball.Reset();
    trackball.track.sca = scale;
    TrackballFromShot(shot2, kViewRatio / HalfFovTangent(fov), trackball);
}
