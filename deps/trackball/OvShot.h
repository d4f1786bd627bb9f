// SPDX-License-Identifier: MIT
// A camera shot (intrinsics in millimetres and pixels, extrinsics as a rotation
// and a viewpoint) and the small matrix helpers the standard views are built from.
#pragma once

#include <glm/glm.hpp>

struct OvShotIntrinsics
{
    float focalMm = 0.0f;
    glm::ivec2 viewportPx {0, 0};
    glm::vec2 pixelSizeMm {0.0f, 0.0f};
    glm::vec2 centerPx {0.0f, 0.0f};
    glm::vec2 distortionCenterPx {0.0f, 0.0f};
    float distortion[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int cameraType = 0;
};

struct OvShotExtrinsics
{
    glm::mat4 rot {1.0f};
    // The viewpoint in world coordinates.
    glm::vec3 tra {0.0f};
};

struct OvShot
{
    OvShotIntrinsics intrinsics;
    OvShotExtrinsics extrinsics;

    // rot * T(-tra): world to camera coordinates.
    glm::mat4 GetWorldToExtrinsicsMatrix() const;
};

// The right-handed rotation by angle (radians) about axis (normalised first).
glm::mat4 RotationMatrix(float angle, const glm::vec3& axis);

// Matrix times point with the division by w when w is not 0.
glm::vec3 TransformPoint(const glm::mat4& m, const glm::vec3& p);
