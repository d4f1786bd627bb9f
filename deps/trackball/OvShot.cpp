// SPDX-License-Identifier: MIT
#include "OvShot.h"

#include <glm/gtc/matrix_transform.hpp>

// Translating by -tra first puts the viewpoint at the origin, then rot turns world axes into
// camera axes.
glm::mat4 OvShot::GetWorldToExtrinsicsMatrix() const
{
    return extrinsics.rot * glm::translate(glm::mat4(1.0f), -extrinsics.tra);
}

glm::mat4 RotationMatrix(float angle, const glm::vec3& axis)
{
    return glm::rotate(glm::mat4(1.0f), angle, glm::normalize(axis));
}

glm::vec3 TransformPoint(const glm::mat4& m, const glm::vec3& p)
{
    const glm::vec4 r = m * glm::vec4(p, 1.0f);
    // With w equal to 0 the result is returned undivided rather than producing infinities.
    return r.w != 0.0f ? glm::vec3(r) / r.w : glm::vec3(r);
}
