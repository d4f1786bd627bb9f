// SPDX-License-Identifier: MIT
// The view's trackball: rotation on a sphere with a hyperbolic sheet around it,
// pan on the view plane, scale and Z drags and the wheel, all computed from the
// state at the last anchoring. Plain maths on glm; nothing here touches OpenGL,
// the camera's matrices are handed in with SetView.
#pragma once

#include <map>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// Uniform scale, rotation and translation: p -> sca * R(rot) * (p + tra).
struct OvSimilarity
{
    glm::quat rot {1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 tra {0.0f};
    float sca = 1.0f;

    glm::mat4 Matrix() const;
    // T(-tra) * R^-1 * S(1/sca); the scale is kept positive, so it always exists.
    glm::mat4 InverseMatrix() const;
};

// Projection, modelview and viewport of the last frame, and what the hit tests
// derive from them. Window coordinates have their origin at the lower left.
class OvTrackCamera
{
public:
    void SetView(const glm::mat4& projection, const glm::mat4& modelview, const glm::ivec4& viewport);

    // False while the viewport has no area or the matrices cannot be inverted.
    bool IsUsable() const { return usable; }
    const glm::ivec4& Viewport() const { return viewport; }
    glm::vec3 ViewPoint() const { return viewPoint; }
    // Window point (x, y, depth 0..1) back to world coordinates.
    glm::vec3 UnProject(const glm::vec3& window) const;
    // The eye and the unit direction of the line through window point (x, y).
    void ViewLine(const glm::vec2& window, glm::vec3& origin, glm::vec3& direction) const;

private:
    glm::mat4 projection {1.0f};
    glm::mat4 modelview {1.0f};
    glm::ivec4 viewport {0, 0, 0, 0};
    glm::mat4 inverse {1.0f};
    glm::vec3 viewPoint {0.0f};
    bool usable = false;
};

enum class OvTrackMode
{
    None,
    Sphere,
    Pan,
    Scale,
    Z,
};

// "SphereMode", "PanMode", "ScaleMode", "ZMode", or an empty name for no mode.
const char* TrackModeName(OvTrackMode mode);

class OvTrackball
{
public:
    static constexpr int kButtonLeft = 1;
    static constexpr int kButtonMiddle = 2;
    static constexpr int kButtonRight = 4;
    static constexpr int kButtonWheel = 8;
    static constexpr int kKeyShift = 16;
    static constexpr int kKeyCtrl = 32;
    static constexpr int kKeyAlt = 64;
    static constexpr int kModifierBits = kKeyShift | kKeyCtrl | kKeyAlt;
    static constexpr int kMouseBits = kButtonLeft | kButtonMiddle | kButtonRight;
    // The scale never leaves this range, so the transform always has an inverse.
    static constexpr float kMinScale = 1e-6f;
    static constexpr float kMaxScale = 1e6f;

    glm::vec3 center {0.0f};
    float radius = 1.0f;
    OvSimilarity track;
    // The bits of held buttons and modifiers; the mode is looked up with exactly these.
    int currentButton = 0;
    OvTrackMode currentMode = OvTrackMode::None;
    // Mode table keyed by button and modifier bits; a combination that is not a key has no mode.
    std::map<int, OvTrackMode> modes;
    OvTrackCamera camera;

    OvTrackball();

    // Starts a drag with the bit of button, anchored at (x, y).
    void MouseDown(int x, int y, int button);
    // As above without a position: the first move only anchors.
    void MouseDown(int button);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y, int button);
    // One wheel step of notch notches with the held modifiers; the mouse buttons do not take part.
    void MouseWheel(float notch);
    void ButtonDown(int bit, int msec = 0);
    void ButtonUp(int bit);
    // Chooses the mode from the bits and re-anchors: the next move only records its point.
    void SetCurrentAction();
    // Identity transform; an ongoing drag is re-anchored on it.
    void Reset();
    // A world displacement relative to the anchoring state.
    void Translate(const glm::vec3& displacement);
    void Scale(float factor);

    glm::mat4 Matrix() const;
    glm::mat4 InverseMatrix() const;
    const char* ModeName() const { return TrackModeName(currentMode); }

    // The point where the line through window point (x, y) meets the rotation surface.
    std::optional<glm::vec3> HitRotation(const glm::vec2& window) const;
    // The point where that line meets the plane through the centre facing the eye.
    std::optional<glm::vec3> ViewPlanePoint(const glm::vec2& window) const;

private:
    OvSimilarity lastTrack;
    OvSimilarity undoTrack;
    glm::ivec2 lastPoint {0, 0};
    bool hasAnchor = false;

    void ApplyDrag(const glm::vec2& a, const glm::vec2& b);
    void ApplyWheel(float notch);
    static float ClampScale(float scale);
};
