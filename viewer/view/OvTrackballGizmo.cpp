// SPDX-License-Identifier: MIT
#include "OvTrackballGizmo.h"

#include <cmath>

#include "OvGl.h"
#include "OvShot.h"

namespace {

// Gizmo units: one unit is the trackball radius, so each arrow is 0.2 radii long.
constexpr int kRingStrokes = 64;
constexpr int kArrowSlices = 10;
constexpr float kArrowLength = 0.2f;
constexpr float kShaftRadius = 0.01f;
constexpr float kHeadLength = 0.08f;
constexpr float kHeadRadius = 0.036f;

// Translate to the centre and undo the trackball's translation and scale: what
// stays is its rotation, and one unit is the trackball radius.
void ApplyGizmoFrame(const OvTrackball& tb)
{
    // The centre is the image of the origin under the inverse track matrix, plus the trackball
    // centre.
    const glm::vec3 p = TransformPoint(tb.track.InverseMatrix(), glm::vec3(0.0f)) + tb.center;
    glTranslatef(p.x, p.y, p.z);
    // Dividing by the track's scale cancels it. With radius 1 and sca 2, k is 0.5, and the net
    // scale is 1: one unit is one radius.
    const float k = tb.radius / tb.track.sca;
    glScalef(k, k, k);
}

// A triangle wound counter-clockwise as seen from the side its outward normal points to.
void OrientedTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 na, glm::vec3 nb, glm::vec3 nc,
                      const glm::vec3& outward)
{
    // If the face normal of a, b, c points away from outward, b and c are swapped along with their
    // normals, which reverses the winding.
    if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) {
        std::swap(b, c);
        std::swap(nb, nc);
    }
    glNormal3f(na.x, na.y, na.z);
    glVertex3f(a.x, a.y, a.z);
    glNormal3f(nb.x, nb.y, nb.z);
    glVertex3f(b.x, b.y, b.z);
    glNormal3f(nc.x, nc.y, nc.z);
    glVertex3f(c.x, c.y, c.z);
}

glm::vec3 Rim(float x, float radius, float angle)
{
    // A point at x on a circle of the given radius in the yz plane; angle 0 lies on +y.
    return {x, radius * std::cos(angle), radius * std::sin(angle)};
}

void SetAxisMaterial(const float colour[4])
{
    // Both sides are set because the arrows are drawn with culling off.
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
}

} // namespace

void DrawTrackballGizmo(const OvTrackball& trackball)
{
    DrawTrackballIcon(trackball);
    DrawTrackballAxes(trackball);
}

void DrawTrackballRing()
{
    glBegin(GL_LINES);
    for (int i = 0; i < kRingStrokes; ++i) {
        // Each stroke is a short segment along z at one of kRingStrokes evenly spaced points of
        // the unit circle, with the radial direction as its normal.
        const double a = i * 6.2831853 / kRingStrokes;
        glNormal3d(std::cos(a), std::sin(a), 0.0);
        glVertex3d(std::cos(a), std::sin(a), -0.025);
        glVertex3d(std::cos(a), std::sin(a), 0.025);
    }
    glEnd();
}

void DrawTrackballIcon(const OvTrackball& trackball)
{
    // The pushed groups cover the colour, line width, lights, matrix mode and enables changed
    // below, so popping them undoes these settings.
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | GL_TRANSFORM_BIT | GL_ENABLE_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ApplyGizmoFrame(trackball);
    glEnable(GL_LINE_SMOOTH);
    glLineWidth(1.5f);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float bright[4] = {0.0f, 1.0f, 0.0f, 0.7f};
    const float dim[4] = {0.0f, 0.25f, 0.0f, 0.7f};
    glColor4fv(bright);
    // The two lights swap their ambient and diffuse colours. Alpha 0.7 is blended over the scene.
    glLightfv(GL_LIGHT0, GL_AMBIENT, dim);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, bright);
    glLightfv(GL_LIGHT1, GL_AMBIENT, bright);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, dim);
    DrawTrackballRing();
    // The second ring, turned about x, lies in the xz plane. The third, turned again about the new
    // y, lies in the yz plane.
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    DrawTrackballRing();
    glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
    DrawTrackballRing();
    glPopMatrix();
    glPopAttrib();
}

void DrawTrackballAxes(const OvTrackball& trackball)
{
    // The arrows set the material; Mesa's attribute stack does not always bring
    // it back, so the ambient and diffuse material are restored by hand.
    float savedAmbient[2][4], savedDiffuse[2][4];
    for (int side = 0; side < 2; ++side) {
        // The material of each side is saved before the push and written back after the pop.
        glGetMaterialfv(side == 0 ? GL_FRONT : GL_BACK, GL_AMBIENT, savedAmbient[side]);
        glGetMaterialfv(side == 0 ? GL_FRONT : GL_BACK, GL_DIFFUSE, savedDiffuse[side]);
    }
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_LIGHTING_BIT | GL_TRANSFORM_BIT | GL_ENABLE_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ApplyGizmoFrame(trackball);

    const GLubyte red[4] = {255, 0, 0, 255};
    const float redMaterial[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    glPushMatrix();
    glColor4ubv(red);
    SetAxisMaterial(redMaterial);
    // Drawn untouched, the arrow points along +x. Turning 90 degrees about z sends it along +y,
    // and turning -90 degrees about y sends it along +z.
    DrawAxisArrow();
    glPopMatrix();

    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    glPushMatrix();
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    glColor4fv(green);
    SetAxisMaterial(green);
    DrawAxisArrow();
    glPopMatrix();

    const GLubyte blue[4] = {0, 0, 255, 255};
    const float blueMaterial[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    glPushMatrix();
    glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
    glColor4ubv(blue);
    SetAxisMaterial(blueMaterial);
    DrawAxisArrow();
    glPopMatrix();

    glPopMatrix();
    glPopAttrib();
    for (int side = 0; side < 2; ++side) {
        glMaterialfv(side == 0 ? GL_FRONT : GL_BACK, GL_AMBIENT, savedAmbient[side]);
        glMaterialfv(side == 0 ? GL_FRONT : GL_BACK, GL_DIFFUSE, savedDiffuse[side]);
    }
}

void DrawAxisArrow()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_CULL_FACE);
    // Culling is off so both windings show. Only the front face is forced to fill.
    glPolygonMode(GL_FRONT, GL_FILL);
    const float shaftEnd = kArrowLength - kHeadLength;
    const float step = 2.0f * float(M_PI) / kArrowSlices;
    const glm::vec3 minusX(-1, 0, 0), plusX(1, 0, 0);
    // The cone's side normal: radial, tilted toward the apex by radius / length.
    const auto headNormal = [](float angle) {
        // The x component is 0.036 / 0.08 = 0.45 before normalizing.
        return glm::normalize(glm::vec3(kHeadRadius / kHeadLength, std::cos(angle), std::sin(angle)));
    };
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < kArrowSlices; ++i) {
        const float a0 = i * step, a1 = (i + 1) * step, mid = (i + 0.5f) * step;
        const glm::vec3 n0(0, std::cos(a0), std::sin(a0)), n1(0, std::cos(a1), std::sin(a1));
        const glm::vec3 nMid(0, std::cos(mid), std::sin(mid));
        // Shaft side.
        const glm::vec3 b0 = Rim(0, kShaftRadius, a0), b1 = Rim(0, kShaftRadius, a1);
        const glm::vec3 t0 = Rim(shaftEnd, kShaftRadius, a0), t1 = Rim(shaftEnd, kShaftRadius, a1);
        // Each shaft slice is a quad split into two triangles. Both face the radial direction at
        // the middle of the slice.
        OrientedTriangle(b0, t0, t1, n0, n0, n1, nMid);
        OrientedTriangle(b0, t1, b1, n0, n1, n1, nMid);
        // Shaft caps.
        OrientedTriangle(glm::vec3(0.0f), b0, b1, minusX, minusX, minusX, minusX);
        OrientedTriangle(glm::vec3(shaftEnd, 0, 0), t0, t1, plusX, plusX, plusX, plusX);
        // Head side and base.
        const glm::vec3 h0 = Rim(shaftEnd, kHeadRadius, a0), h1 = Rim(shaftEnd, kHeadRadius, a1);
        const glm::vec3 apex(kArrowLength, 0, 0);
        OrientedTriangle(apex, h0, h1, headNormal(mid), headNormal(a0), headNormal(a1), headNormal(mid));
        // The head's base is a full disc of head radius facing -x.
        OrientedTriangle(glm::vec3(shaftEnd, 0, 0), h0, h1, minusX, minusX, minusX, minusX);
    }
    glEnd();
    glPopAttrib();
}
