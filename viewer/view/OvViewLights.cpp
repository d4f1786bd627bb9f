// SPDX-License-Identifier: MIT
#include "OvViewLights.h"

#include <initializer_list>

#include "OvGl.h"

void OvSetupViewLights()
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (const GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
        glLightfv(light, GL_AMBIENT, ambient);
        glLightfv(light, GL_DIFFUSE, diffuse);
        glLightfv(light, GL_SPECULAR, specular);
    }
}

void OvPlaceViewLights()
{
    // Both lights are directional along the viewing axis: one from the viewer,
    // one from behind the model. Set under the look-at alone.
    glPushMatrix();
    const float front[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const float back[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, front);
    glLightfv(GL_LIGHT1, GL_POSITION, back);
    glPopMatrix();
}
