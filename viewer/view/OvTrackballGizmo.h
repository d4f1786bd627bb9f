// SPDX-License-Identifier: MIT
// The gizmo drawn while the model is rotated: three green rings around the
// trackball centre and three short arrows along the model's axes, turned with
// the model and sized by the trackball radius whatever the zoom and pan.
// Runs with the camera and trackball transform on the modelview matrix.
#pragma once

#include "OvTrackball.h"

// The rotation mode's drawing: the rings, then the arrows.
void DrawTrackballGizmo(const OvTrackball& trackball);
void DrawTrackballIcon(const OvTrackball& trackball);
void DrawTrackballAxes(const OvTrackball& trackball);
// One ring of 64 strokes in the xy plane, on the unit circle.
void DrawTrackballRing();
// A solid arrow from (0, 0, 0) to (0.2, 0, 0): a shaft of radius 0.01 and a
// head 0.08 long of radius 0.036, ten slices each, wound counter-clockwise.
void DrawAxisArrow();
