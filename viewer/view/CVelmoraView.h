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
// ids of OvViewCommands.h are handled by the view (a frame forwards them, or
// calls RunCommand and IsCommandChecked); the frame's print commands call
// OnFilePrint and OnFilePrintPreview. The program calls OvCursorCache::Release
// on exit.
#pragma once

#include <functional>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include <wx/cmndata.h>
#include <wx/cursor.h>
#include <wx/glcanvas.h>
#include <wx/image.h>

#include "COvMeshRenderer.h"
#include "IOvViewDocument.h"
#include "OvGl.h"
#include "OvMeshGeometry.h"
#include "OvSplitOutlines.h"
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

enum class OvPrintResult
{
    Printed,
    Cancelled,
    NoPrinter, // no printer to print on
    Failed,
};

// What the frame's status bar says about the mouse while it is over the view.
extern const char* const kOvViewMouseHelp;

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
    void OnRenderBoundingBox() { SetRenderMode(OvRenderMode::BoundingBox); }
    void OnRenderPoints() { SetRenderMode(OvRenderMode::Points); }
    void OnRenderWireframe() { SetRenderMode(OvRenderMode::Wireframe); }
    void OnRenderHiddenLines() { SetRenderMode(OvRenderMode::HiddenLines); }
    void OnRenderFlatLines() { SetRenderMode(OvRenderMode::FlatLines); }
    void OnRenderFlat() { SetRenderMode(OvRenderMode::Flat); }
    void OnViewTop() { SetStandardView(OvStandardView::Top); }
    void OnViewBottom() { SetStandardView(OvStandardView::Bottom); }
    void OnViewLeft() { SetStandardView(OvStandardView::Left); }
    void OnViewRight() { SetStandardView(OvStandardView::Right); }
    void OnViewFront() { SetStandardView(OvStandardView::Front); }
    void OnViewBack() { SetStandardView(OvStandardView::Back); }
    void OnViewPerspective() { SetStandardView(OvStandardView::Perspective); }
    void OnBackfaceCulling();
    void OnCompassIcon();
    // Prints the picture as it is now on the printer and paper of setup, with
    // the print dialog first or straight to the chosen printer; the settings
    // the user confirmed are kept in setup.
    OvPrintResult OnFilePrint(wxPageSetupDialogData& setup, bool withDialog);
    // Shows the picture as it is now in a preview window over the view's
    // frame; returns that window, null when none could be made.
    wxWindow* OnFilePrintPreview(const wxPageSetupDialogData& setup);
    void SetRenderMode(OvRenderMode modeId);
    void SetStandardView(OvStandardView kind);
    // Runs a command id of the view; false for an id that is not the view's.
    bool RunCommand(int id);
    // The check state of a command; false for commands without one.
    bool IsCommandChecked(int id) const;
    static bool IsViewCommand(int id);

    OvRenderMode RenderModeId() const { return m_pRenderer->modeId; }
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
    // Called after each paint of the view, whether it could draw or not.
    void SetAfterPaint(std::function<void()> listener) { afterPaint = std::move(listener); }
    // Frames whose outlines were drawn beside the window (see OvSplitOutlines).
    size_t SplitFrameCount() const { return splitFrames; }
    OvSplitOutlines& SplitOutlines() { return splitOutlines; }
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
    // The outlines of a large Flat Lines model, drawn beside the window.
    OvSplitOutlines splitOutlines;
    size_t modelRecordings = 0;
    size_t selectionRecordings = 0;
    bool cursorHidden = false;
    size_t framesPainted = 0;
    std::function<void()> afterPaint;
    size_t splitFrames = 0;

    bool EnsureContext();
    bool DrawFrame(bool show);
    void RenderScene(int width, int height);
    void SetupProjection(int width, int height);
    void DrawBackground();
    void DrawModel(const OvFrameScene& scene);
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
    void OnMouseEnterLeave(wxMouseEvent& event);
    void OnUpdateMenu(wxUpdateUIEvent& event);
};
