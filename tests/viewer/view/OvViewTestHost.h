// SPDX-License-Identifier: MIT
// A tiny host for the view's GL tests: a frame holding one CVelmoraView that
// shows a model held by a test document.
#pragma once

#include <string>

#include <wx/frame.h>
#include <wx/image.h>

#include "CVelmoraView.h"

class OvTestDocument : public IOvViewDocument
{
public:
    OvMeshModel model;
    bool wholeModel = true;
    std::string selectedGroup;

    const OvMeshModel& ViewModel() const override { return model; }
    bool IsWholeModelSelected() const override { return wholeModel; }
    std::string SelectedGroupName() const override { return selectedGroup; }
};

class OvViewTestHost
{
public:
    // A frame at the screen's top-left corner whose view has the given client size.
    explicit OvViewTestHost(const wxSize& viewSize = wxSize(640, 480));
    ~OvViewTestHost();
    OvViewTestHost(const OvViewTestHost&) = delete;
    OvViewTestHost& operator=(const OvViewTestHost&) = delete;

    wxFrame* frame = nullptr;
    CVelmoraView* view = nullptr;
    OvTestDocument document;

    // Renders the current state and reads it back (top row first).
    wxImage Shot();
    // The pixel (image coordinates, top row 0) where a model point is drawn
    // with the camera of the last frame.
    wxPoint ImagePoint(float x, float y, float z);
};

// Runs the event loop for about ms milliseconds.
void PumpEvents(int ms);

// Adds the two triangles of the axis-aligned square [x0, x1] x [y0, y1] at
// height z, facing +z (or -z when flipped), to the model's mesh and, when
// group is not empty, to that group.
void AddSquare(OvMeshModel& model, float x0, float y0, float x1, float y1, float z, bool flipped = false,
               const std::string& group = {});

// Adds the twelve outward-facing triangles of an axis-aligned box.
void AddBox(OvMeshModel& model, OvPoint3d min, OvPoint3d max, const std::string& group = {});

// A torus of rings x sides quads, two facets each, and one facet whose corners
// lie on a line (drawn with the zero normal).
void AddTorus(OvMesh3d& mesh, int rings, int sides);

// Saves img as PNG under the folder named by VELMORA_VIEW_SHOTS, when it is set.
void SaveShot(const wxImage& img, const std::string& name);
