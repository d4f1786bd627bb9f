// SPDX-License-Identifier: MIT
#include "OvTrackball.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

glm::mat4 OvSimilarity::Matrix() const
{
    const glm::mat4 rotation = glm::mat4_cast(rot);
    // glm multiplies right to left, so a point is first shifted by tra, then rotated, then scaled,
    // as in sca * R(rot) * (p + tra).
    return glm::scale(glm::mat4(1.0f), glm::vec3(sca)) * rotation * glm::translate(glm::mat4(1.0f), tra);
}

glm::mat4 OvSimilarity::InverseMatrix() const
{
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(rot));
    // Undoes the three steps of Matrix in reverse order, with the conjugate as the inverse of the
    // unit rotation.
    return glm::translate(glm::mat4(1.0f), -tra) * rotation * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / sca));
}

void OvTrackCamera::SetView(const glm::mat4& projectionMatrix, const glm::mat4& modelviewMatrix,
                            const glm::ivec4& viewportBox)
{
    projection = projectionMatrix;
    modelview = modelviewMatrix;
    viewport = viewportBox;
    const glm::mat4 product = projection * modelview;
    const float det = glm::determinant(product);
    // A zero-area viewport or a singular or non-finite product marks the camera unusable; inverse
    // and viewPoint then keep their previous values.
    usable = viewport[2] > 0 && viewport[3] > 0 && std::isfinite(det) && det != 0.0f;
    if (!usable)
        return;
    inverse = glm::inverse(product);
    // The eye is the modelview origin mapped back to world coordinates.
    const glm::vec4 eye = glm::inverse(modelview) * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    viewPoint = glm::vec3(eye) / (eye.w != 0.0f ? eye.w : 1.0f);
}

glm::vec3 OvTrackCamera::UnProject(const glm::vec3& window) const
{
    // Maps the viewport to -1..1 on each axis, e.g. x = 400 in a viewport starting at 0 with width
    // 800 gives 0; depth 0..1 becomes -1..1.
    const glm::vec4 ndc((window.x - viewport[0]) / (viewport[2] / 2.0f) - 1.0f,
                        (window.y - viewport[1]) / (viewport[3] / 2.0f) - 1.0f, 2.0f * window.z - 1.0f, 1.0f);
    const glm::vec4 p = inverse * ndc;
    return p.w != 0.0f ? glm::vec3(p) / p.w : glm::vec3(p);
}

void OvTrackCamera::ViewLine(const glm::vec2& window, glm::vec3& origin, glm::vec3& direction) const
{
    origin = viewPoint;
    // Depth 0 is the near plane, so the line runs from the eye through that near-plane point; a
    // zero-length difference is left as the zero vector.
    const glm::vec3 d = UnProject(glm::vec3(window, 0.0f)) - viewPoint;
    const float length = glm::length(d);
    direction = length > 0.0f ? d / length : d;
}

const char* TrackModeName(OvTrackMode mode)
{
    switch (mode) {
    case OvTrackMode::Sphere:
        return "SphereMode";
    case OvTrackMode::Pan:
        return "PanMode";
    case OvTrackMode::Scale:
        return "ScaleMode";
    case OvTrackMode::Z:
        return "ZMode";
    case OvTrackMode::None:
        break;
    }
    return "";
}

OvTrackball::OvTrackball()
{
    // Keys are the OR of one button bit and modifier bits, e.g. left plus Ctrl is 1 | 32 = 33 and
    // pans; the right button alone has no key and gives None.
    modes[0] = OvTrackMode::None;
    modes[kButtonLeft] = OvTrackMode::Sphere;
    modes[kButtonMiddle | kKeyAlt] = OvTrackMode::Sphere;
    modes[kButtonLeft | kKeyCtrl] = OvTrackMode::Pan;
    modes[kButtonMiddle] = OvTrackMode::Pan;
    modes[kButtonWheel] = OvTrackMode::Scale;
    modes[kButtonLeft | kKeyShift] = OvTrackMode::Scale;
    modes[kButtonLeft | kKeyAlt] = OvTrackMode::Z;
}

void OvTrackball::SetCurrentAction()
{
    const auto found = modes.find(currentButton & 0xFF);
    currentMode = found != modes.end() ? found->second : OvTrackMode::None;
    // Re-anchoring copies the current transform into lastTrack, since drags compute the whole
    // change from that state.
    hasAnchor = false;
    lastTrack = track;
}

void OvTrackball::MouseDown(int x, int y, int button)
{
    MouseDown(button);
    lastPoint = {x, y};
    // Set after MouseDown(button) cleared the anchor, so the first move already drags from this
    // point.
    hasAnchor = true;
}

void OvTrackball::MouseDown(int button)
{
    undoTrack = track;
    currentButton |= button;
    SetCurrentAction();
}

void OvTrackball::MouseMove(int x, int y)
{
    if (currentMode == OvTrackMode::None)
        return;
    if (!hasAnchor) {
        lastPoint = {x, y};
        hasAnchor = true;
        return;
    }
    undoTrack = track;
    // lastPoint is not advanced, so each move recomputes the full change from the anchor point and
    // lastTrack instead of adding steps.
    ApplyDrag(glm::vec2(lastPoint), glm::vec2(x, y));
}

void OvTrackball::MouseUp(int /*x*/, int /*y*/, int button)
{
    undoTrack = track;
    ButtonUp(button);
}

void OvTrackball::ButtonDown(int bit, int /*msec*/)
{
    currentButton |= bit;
    SetCurrentAction();
}

void OvTrackball::ButtonUp(int bit)
{
    // Releasing one bit reselects the mode from what is still held and re-anchors, e.g. letting go
    // of Ctrl during a left drag switches from Pan to Sphere, starting afresh.
    currentButton &= ~bit;
    SetCurrentAction();
}

void OvTrackball::MouseWheel(float notch)
{
    undoTrack = track;
    const int saved = currentButton;
    // Mouse bits are dropped: the plain wheel is 8 and scales, while wheel with Shift is 24, which
    // is not a key and does nothing.
    currentButton = kButtonWheel | (saved & kModifierBits);
    SetCurrentAction();
    // SetCurrentAction just set lastTrack to track, so the Z step builds on the current state and
    // successive notches accumulate.
    if (currentMode != OvTrackMode::None)
        ApplyWheel(notch);
    currentButton = saved;
    // Restoring the held bits re-anchors any ongoing drag on the state after the wheel step.
    SetCurrentAction();
}

void OvTrackball::Reset()
{
    track = OvSimilarity {};
    undoTrack = track;
    // A drag that goes on after a reset continues from the reset state, not from
    // the state it was anchored on.
    lastTrack = track;
    hasAnchor = false;
}

void OvTrackball::Translate(const glm::vec3& displacement)
{
    // tra is added before rotation and scale, so a world displacement is rotated back and divided
    // by the scale; it is based on the anchor's tra, making drags absolute.
    track.tra = lastTrack.tra + glm::conjugate(track.rot) * displacement / track.sca;
}

void OvTrackball::Scale(float factor)
{
    // Based on the current scale, so steps compound: two notches of 1/1.2 give 1/1.44.
    track.sca = ClampScale(track.sca * factor);
}

float OvTrackball::ClampScale(float scale)
{
    if (!std::isfinite(scale))
        return scale > 0.0f ? kMaxScale : kMinScale;
    return glm::clamp(scale, kMinScale, kMaxScale);
}

glm::mat4 OvTrackball::Matrix() const
{
    // Conjugating by the centre makes rotation and scale pivot about center rather than the world
    // origin.
    return glm::translate(glm::mat4(1.0f), center) * track.Matrix() * glm::translate(glm::mat4(1.0f), -center);
}

glm::mat4 OvTrackball::InverseMatrix() const
{
    return glm::translate(glm::mat4(1.0f), center) * track.InverseMatrix() * glm::translate(glm::mat4(1.0f), -center);
}

std::optional<glm::vec3> OvTrackball::ViewPlanePoint(const glm::vec2& window) const
{
    if (!camera.IsUsable())
        return std::nullopt;
    glm::vec3 origin, direction;
    camera.ViewLine(window, origin, direction);
    const glm::vec3 toEye = camera.ViewPoint() - center;
    const float eyeDistance = glm::length(toEye);
    if (eyeDistance == 0.0f)
        return std::nullopt;
    const glm::vec3 normal = toEye / eyeDistance;
    const float along = glm::dot(normal, direction);
    // A line almost parallel to the plane has no usable crossing.
    if (std::fabs(along) < 1e-8f)
        return std::nullopt;
    // Solves dot(normal, origin + t * direction) = dot(normal, center) for t.
    const float t = (glm::dot(normal, center) - glm::dot(normal, origin)) / along;
    return origin + t * direction;
}

std::optional<glm::vec3> OvTrackball::HitRotation(const glm::vec2& window) const
{
    const std::optional<glm::vec3> plane = ViewPlanePoint(window);
    if (!plane)
        return std::nullopt;
    glm::vec3 origin, direction;
    camera.ViewLine(window, origin, direction);
    const glm::vec3 toEye = camera.ViewPoint() - center;
    const float eyeDistance = glm::length(toEye);
    const glm::vec3 normal = toEye / eyeDistance;

    // The sphere: of the two crossings, the one nearer to the eye.
    std::optional<glm::vec3> sphereHit;
    const glm::vec3 m = origin - center;
    const float b = glm::dot(m, direction);
    // direction has unit length, so the crossings solve t^2 + 2bt + (|m|^2 - r^2) = 0, with roots
    // -b plus or minus the square root of disc.
    const float disc = b * b - (glm::dot(m, m) - radius * radius);
    if (disc >= 0.0f) {
        const float root = std::sqrt(disc);
        const float t1 = -b - root, t2 = -b + root;
        sphereHit = origin + (std::fabs(t1) <= std::fabs(t2) ? t1 : t2) * direction;
    }

    // The sheet x*y = r^2/2 in the half-plane of the view axis and the radial
    // direction: the crossing nearer the view plane.
    std::optional<glm::vec3> sheetHit;
    const glm::vec3 radial = *plane - center;
    const float y = glm::length(radial);
    if (y > 0.0f) {
        // With x along the normal and y radial, the line from the eye at (0 radial, D) to the
        // plane point (y, 0) meets x*y = r^2/2 where (y/D)x^2 - yx + r^2/2 = 0; e.g. r = 1, D = 2,
        // y = 2 gives x1 = 0.293 and y1 = 1.707.
        const float delta = y * y - 2.0f * radius * radius * y / eyeDistance;
        if (delta > 0.0f) {
            const float x1 = (y - std::sqrt(delta)) / (2.0f * y / eyeDistance);
            const float y1 = radius * radius / (2.0f * x1);
            sheetHit = center + (radial / y) * y1 + normal * x1;
        }
    }

    if (sphereHit && sheetHit) {
        const glm::vec3 s = *sphereHit - center;
        const float cosAngle = glm::dot(toEye, s) / (eyeDistance * glm::length(s));
        // The sphere hit is kept while it lies within 45 degrees of the eye direction seen from
        // the centre, otherwise the sheet hit.
        return cosAngle > std::cos(glm::radians(45.0f)) ? *sphereHit : *sheetHit;
    }
    if (sphereHit)
        return sphereHit;
    if (sheetHit)
        return sheetHit;
    // A numerical fallback only: the point of the line closest to the centre.
    return origin + glm::dot(center - origin, direction) * direction;
}

void OvTrackball::ApplyDrag(const glm::vec2& a, const glm::vec2& b)
{
    if (!camera.IsUsable())
        return;
    const float height = static_cast<float>(camera.Viewport()[3]);
    // Drags are measured in viewport heights, so a drag over the whole height gives 1, positive
    // upwards.
    const float deltaY = (b.y - a.y) / height;
    switch (currentMode) {
    case OvTrackMode::Sphere: {
        const std::optional<glm::vec3> hitA = HitRotation(a), hitB = HitRotation(b);
        if (!hitA || !hitB)
            return;
        // Rotating by -phi about B x A turns the first hit toward the second; phi is the chord
        // length over the radius, not the arc angle.
        const glm::vec3 axis = glm::cross(*hitB - center, *hitA - center);
        const float axisLength = glm::length(axis);
        const float phi = glm::length(*hitB - *hitA) / radius;
        if (axisLength == 0.0f || !std::isfinite(phi)) {
            // A degenerate drag leaves the rotation at the anchor state.
            track.rot = lastTrack.rot;
            return;
        }
        // Composed onto the anchor rotation and renormalised so rounding cannot drift it from unit
        // length.
        track.rot = glm::normalize(glm::angleAxis(-phi, axis / axisLength) * lastTrack.rot);
        break;
    }
    case OvTrackMode::Pan: {
        const std::optional<glm::vec3> pa = ViewPlanePoint(a), pb = ViewPlanePoint(b);
        if (pa && pb)
            Translate(*pb - *pa);
        break;
    }
    case OvTrackMode::Z: {
        const glm::vec3 normal = glm::normalize(camera.ViewPoint() - center);
        // Along the centre-to-eye axis: an upward drag of the whole height moves 2 units away from
        // the eye.
        Translate(-2.0f * deltaY * normal);
        break;
    }
    case OvTrackMode::Scale:
        // Half a height upwards scales by 3^-0.5, about 0.577, and a full height downwards by 3.
        track.sca = ClampScale(lastTrack.sca * std::pow(3.0f, -deltaY));
        break;
    case OvTrackMode::None:
        break;
    }
}

void OvTrackball::ApplyWheel(float notch)
{
    switch (currentMode) {
    case OvTrackMode::Scale:
        // One notch forward scales by 1/1.2, about 0.833.
        Scale(std::pow(1.2f, -notch));
        break;
    case OvTrackMode::Z:
        if (camera.IsUsable())
            Translate(-notch * glm::normalize(camera.ViewPoint() - center));
        break;
    case OvTrackMode::Sphere:
    case OvTrackMode::Pan:
    case OvTrackMode::None:
        break;
    }
}
