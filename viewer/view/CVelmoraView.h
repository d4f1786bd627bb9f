// SPDX-License-Identifier: MIT
// The OpenGL view of the viewer: a gradient background, the document's model
// through the current renderer, the selected group's highlight, the logo strip
// and, while the model is rotated, the trackball gizmo. The mouse, keys and
// wheel drive the camera (OvViewCamera); the view's commands choose the render
// mode, the standard view and the two switches.
//
// Hosting it: the document implements IOvViewDocument and is handed over with
// SetDocument; after every New and Open the host calls OnInitialUpdate, and it
// passes the document's hints to OnUpdate. Menu and update-UI events with the
// ids of OvViewCommands.h, wxID_PRINT and wxID_PREVIEW are handled by the view
// (a frame forwards them, or calls RunCommand and IsCommandChecked). The
// program calls OvCursorCache::Release on exit.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include <wx/cursor.h>
#include <wx/glcanvas.h>
#include <wx/image.h>

#include "COvMeshRenderer.h"
#include "IOvViewDocument.h"
#include "OvGl.h"
#include "OvMeshGeometry.h"
#include "OvViewCamera.h"
#include "OvViewCommands.h"

// The navigation cursors, loaded once per process from the embedded images.
class OvCursorCache
{
public:
    static OvCursorCache& Instance();
    // Destroys the cache and every cursor in it; the program calls it on exit,
    // while the toolkit is still up.
    static void Release();
    // The cursor of id 325 (rotate), 326 (pan) or 327 (zoom); null when it cannot be made.
    const wxCursor* GetCursor(unsigned id);

private:
    std::map<unsigned, wxCursor> cursors;
};

// The logo's texels, 256 x 256 RGBA with the picture's bottom row first, from
// PNG bytes; false (rgba untouched) for bytes that are not a 256 x 256 picture.
bool DecodeLogoTexels(const unsigned char* png, size_t size, std::vector<unsigned char>& rgba);
// The embedded logo's PNG bytes.
const unsigned char* LogoPngData();
size_t LogoPngSize();

class CVelmoraView : public wxGLCanvas
{
public:
    explicit CVelmoraView(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CVelmoraView() override;

    // The document whose model is drawn; null draws nothing. Not owned.
    void SetDocument(IOvViewDocument* document);
    IOvViewDocument* GetDocument() const { return document; }
    // After New and Open: lists dropped, camera fitted in the perspective view.
    void OnInitialUpdate();
    // Hint 1: the model changed; hint 2: the selection changed; others change nothing.
    void OnUpdate(int hint);

    // Commands (also reachable as wxEVT_MENU with the ids of OvViewCommands.h).
    void OnRenderBoundingBox() { SetRenderMode(1); }
    void OnRenderPoints() { SetRenderMode(2); }
    void OnRenderWireframe() { SetRenderMode(5); }
    void OnRenderHiddenLines() { SetRenderMode(3); }
    void OnRenderFlatLines() { SetRenderMode(4); }
    void OnRenderFlat() { SetRenderMode(0); }
    void OnViewTop() { SetStandardView(0); }
    void OnViewBottom() { SetStandardView(1); }
    void OnViewLeft() { SetStandardView(2); }
    void OnViewRight() { SetStandardView(3); }
    void OnViewFront() { SetStandardView(4); }
    void OnViewBack() { SetStandardView(5); }
    void OnViewPerspective() { SetStandardView(6); }
    void OnBackfaceCulling();
    void OnCompassIcon();
    // Print the picture (with the print dialog unless quick), or show its preview.
    void OnFilePrint(bool withDialog = true);
    void OnFilePrintPreview();
    void SetRenderMode(int modeId);
    void SetStandardView(int kind);
    // Runs a command id of the view; false for an id that is not the view's.
    bool RunCommand(int id);
    // The check state of a command; false for commands without one.
    bool IsCommandChecked(int id) const;
    static bool IsViewCommand(int id);

    int RenderModeId() const { return m_pRenderer->modeId; }
    bool IsBackfaceCulling() const { return m_bBackfaceCulling; }
    bool IsCompassShown() const { return m_bShowCompass; }
    OvViewCamera& Camera() { return camera; }
    bool IsModelListValid() const { return m_bModelListValid; }
    bool IsSelectionListValid() const { return m_bSelectionListValid; }
    // How often the model and the selection were recorded (their data rebuilt).
    size_t ModelRecordCount() const { return modelRecordings; }
    size_t SelectionRecordCount() const { return selectionRecordings; }
    // Frames painted on screen so far.
    size_t FrameCount() const { return framesPainted; }
    // Bytes of vertex data the view holds for drawing.
    size_t DrawingByteCount() const { return modelGeometry.ByteCount() + selectionGeometry.ByteCount(); }
    // The frame as it is drawn now, read back before it is shown; an empty
    // image when the view cannot draw (no context, no area, no document).
    wxImage Snapshot();
    // Size of the drawing surface in pixels (client size times the content scale).
    wxSize PixelSize() const;

private:
    std::unique_ptr<wxGLContext> context;
    IOvViewDocument* document = nullptr;
    OvViewCamera camera;
    int m_bBackfaceCulling = 0;
    bool m_bShowCompass = true;
    bool m_bModelListValid = false;
    bool m_bSelectionListValid = false;
    std::unique_ptr<COvMeshRenderer> m_pRenderer;
    GLuint m_nLogoTexture = 0;
    bool hasLogoTexture = false;
    // Vertex buffers standing in for the display lists: rebuilt when the model
    // (or the selection) is recorded, replayed in every other frame.
    OvBufferedGeometry modelGeometry;
    OvBufferedGeometry selectionGeometry {&modelGeometry};
    size_t modelRecordings = 0;
    size_t selectionRecordings = 0;
    bool cursorHidden = false;
    size_t framesPainted = 0;

    bool EnsureContext();
    bool DrawFrame(bool show);
    void RenderScene(int width, int height);
    void SetupProjection(int width, int height);
    void DrawBackground();
    void SetupLights();
    void DrawModel();
    void DrawCompass();
    void CreateLogoTexture();
    void DrawLogoOverlay(int width, int height);
    void Redraw();
    void EndTrackballDrag(int button);
    void UpdateTrackballCursor();
    wxPoint PixelPoint(const wxMouseEvent& event) const;

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMiddleDown(wxMouseEvent& event);
    void OnMiddleUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnPrintCommand(wxCommandEvent& event);
    void OnUpdateMenu(wxUpdateUIEvent& event);
};
