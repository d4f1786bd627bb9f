// SPDX-License-Identifier: MIT
#include "CVelmoraView.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <gtk/gtkunixprint.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include "OvTrackballGizmo.h"
#include "OvViewLights.h"
#include "OvViewPrintout.h"
#include "OvViewLogo.h"
#include "res/cursor_pan.xpm"
#include "res/cursor_rotate.xpm"
#include "res/cursor_zoom.xpm"

namespace {

// The logo picture must be exactly kLogoSize pixels square. Only its bottom kLogoStripHeight rows
// are shown, with their lower-left corner kLogoLeft and kLogoBottom pixels from the window's
// lower-left corner.
constexpr int kLogoSize = 256;
constexpr int kLogoStripHeight = 25;
constexpr int kLogoLeft = 40;
constexpr int kLogoBottom = 30;

// OvCursorCache::Instance makes this on first use and Release deletes it. An Instance call after
// Release makes a new, empty cache.
OvCursorCache* theCursorCache = nullptr;

gboolean NoteRealPrinter(GtkPrinter* printer, gpointer found)
{
    // Virtual printers such as Print to File are skipped and the enumeration goes on. Returning
    // TRUE at the first real printer stops it.
    if (gtk_printer_is_virtual(printer))
        return FALSE;
    *static_cast<bool*>(found) = true;
    return TRUE; // no need to look further
}

// True when the toolkit knows a printer that puts pages on paper ("Print to
// File" is not one).
bool HasPrinter()
{
    bool found = false;
    // The last argument makes the call wait until the enumeration ends, so found is final when it
    // returns.
    gtk_enumerate_printers(NoteRealPrinter, &found, nullptr, TRUE);
    return found;
}

wxGLAttributes CanvasAttributes()
{
    wxGLAttributes attributes;
    // A double-buffered RGBA canvas with a 24-bit depth buffer. Snapshot relies on the back buffer
    // to read a frame before it is shown.
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    return attributes;
}

// Restores the window's cursor when the wheel handler is left, however it is left.
class CursorRestorer
{
public:
    // The cursor is saved at construction and put back in the destructor, whichever return the
    // handler takes.
    explicit CursorRestorer(wxWindow* w) : window(w), saved(w->GetCursor()) {}
    ~CursorRestorer() { window->SetCursor(saved); }
    CursorRestorer(const CursorRestorer&) = delete;
    CursorRestorer& operator=(const CursorRestorer&) = delete;

private:
    wxWindow* window;
    wxCursor saved;
};

} // namespace

const char* const kOvViewMouseHelp = "Drag: rotate. Ctrl+drag or middle drag: pan. Shift+drag or wheel: zoom. "
                                     "Alt+drag or Ctrl+Shift+drag: move along the line of sight.";

// Logo

const unsigned char* LogoPngData()
{
    return kOvLogoPng;
}

size_t LogoPngSize()
{
    return sizeof(kOvLogoPng);
}

bool DecodeLogoTexels(const unsigned char* png, size_t size, std::vector<unsigned char>& rgba)
{
    // The PNG handler is added only when none is registered, so repeated calls never add a second
    // one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(png, size);
    wxImage image;
    {
        // A damaged picture is not an error to show: the overlay is simply left out.
        wxLogNull quiet;
        if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG))
            return false;
    }
    // Any other size is rejected, because the texture and the overlay geometry are built for a
    // kLogoSize square.
    if (!image.IsOk() || image.GetWidth() != kLogoSize || image.GetHeight() != kLogoSize)
        return false;
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    // Each texel takes four bytes, against the image's three RGB bytes and its separate alpha
    // plane. Rows are flipped: with kLogoSize 256, output row 0 takes picture row 255 and output
    // row 255 takes row 0.
    rgba.assign(size_t(kLogoSize) * kLogoSize * 4, 0);
    for (int y = 0; y < kLogoSize; ++y) {
        const int source = kLogoSize - 1 - y;
        for (int x = 0; x < kLogoSize; ++x) {
            const size_t from = size_t(source) * kLogoSize + x;
            unsigned char* to = &rgba[(size_t(y) * kLogoSize + x) * 4];
            to[0] = rgb[from * 3];
            to[1] = rgb[from * 3 + 1];
            to[2] = rgb[from * 3 + 2];
            // A picture without alpha is fully opaque.
            to[3] = alpha ? alpha[from] : 255;
        }
    }
    return true;
}

// Cursor cache

OvCursorCache& OvCursorCache::Instance()
{
    if (!theCursorCache)
        theCursorCache = new OvCursorCache;
    return *theCursorCache;
}

void OvCursorCache::Release()
{
    delete theCursorCache;
    theCursorCache = nullptr;
}

const wxCursor* OvCursorCache::GetCursor(unsigned id)
{
    // A cursor is built once per id and kept; later calls return the cached one.
    if (const auto found = cursors.find(id); found != cursors.end())
        return &found->second;
    const char* const* xpm = nullptr;
    switch (id) {
    case kOvCursorRotate:
        xpm = cursor_rotate_xpm;
        break;
    case kOvCursorPan:
        xpm = cursor_pan_xpm;
        break;
    case kOvCursorZoom:
        xpm = cursor_zoom_xpm;
        break;
    // An unknown id, or a picture or cursor that fails to build, returns null and nothing is
    // cached, so the next call tries again.
    default:
        return nullptr;
    }
    const wxImage image(xpm);
    if (!image.IsOk())
        return nullptr;
    const wxCursor cursor(image);
    if (!cursor.IsOk())
        return nullptr;
    const auto placed = cursors.emplace(id, cursor).first;
    return &placed->second;
}

// Construction

CVelmoraView::CVelmoraView(wxWindow* parent, wxWindowID id)
    : wxGLCanvas(parent, CanvasAttributes(), id, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      m_pRenderer(std::make_unique<COvMeshFlatWireRenderer>())
{
    // The frame paints every pixel: no background erase.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CVelmoraView::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CVelmoraView::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CVelmoraView::OnLeftUp, this);
    Bind(wxEVT_MIDDLE_DOWN, &CVelmoraView::OnMiddleDown, this);
    Bind(wxEVT_MIDDLE_UP, &CVelmoraView::OnMiddleUp, this);
    Bind(wxEVT_MOTION, &CVelmoraView::OnMouseMove, this);
    Bind(wxEVT_MOUSEWHEEL, &CVelmoraView::OnMouseWheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CVelmoraView::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &CVelmoraView::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CVelmoraView::OnKeyUp, this);
    // Menu and update-UI events are bound only for the view's command range, so other ids never
    // reach OnMenu or OnUpdateMenu.
    Bind(wxEVT_MENU, &CVelmoraView::OnMenu, this, kOvViewFirstCommand, kOvViewLastCommand);
    Bind(wxEVT_UPDATE_UI, &CVelmoraView::OnUpdateMenu, this, kOvViewFirstCommand, kOvViewLastCommand);
    Bind(wxEVT_ENTER_WINDOW, &CVelmoraView::OnMouseEnterLeave, this);
    Bind(wxEVT_LEAVE_WINDOW, &CVelmoraView::OnMouseEnterLeave, this);
}

// While the mouse is over the view, the frame's status bar says what it does.
void CVelmoraView::OnMouseEnterLeave(wxMouseEvent& event)
{
    // Only a top-level wxFrame with a status bar gets the text, and leaving the view clears it.
    // Skip lets other handlers see the event too.
    if (auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this)); frame && frame->GetStatusBar())
        frame->SetStatusText(event.Entering() ? kOvViewMouseHelp : "");
    event.Skip();
}

CVelmoraView::~CVelmoraView()
{
    // A drag in progress still holds the mouse capture, so it is released before the window goes.
    if (HasCapture())
        ReleaseMouse();
    // The buffers and the texture end with the context.
    selectionGeometry.Abandon();
    modelGeometry.Abandon();
    context.reset();
}

void CVelmoraView::SetDocument(IOvViewDocument* doc)
{
    // Both recordings belong to the previous document, so both are marked stale. Refresh without
    // erase only schedules a paint.
    document = doc;
    m_bModelListValid = false;
    m_bSelectionListValid = false;
    Refresh(false);
}

// The context can be made current only once the window is realised: it is
// created, and the drawing state set up, on the first frame.
bool CVelmoraView::EnsureContext()
{
    // The context is made once and kept; every later call returns straight away.
    if (context)
        return true;
    // A window not yet on screen cannot be made current. The caller skips the frame and tries
    // again on the next one.
    if (!IsShownOnScreen())
        return false;
    wxGLContextAttrs attributes;
    attributes.PlatformDefaults().CompatibilityProfile().EndList();
    auto made = std::make_unique<wxGLContext>(this, nullptr, &attributes);
    // If the compatibility-profile request is refused, a context with the toolkit's default
    // attributes is tried before giving up.
    if (!made->IsOK())
        made = std::make_unique<wxGLContext>(this);
    if (!made->IsOK())
        return false;
    context = std::move(made);
    SetCurrent(*context);
    // The logo texture needs a current context, so it is made right after the first SetCurrent.
    CreateLogoTexture();
    glShadeModel(GL_SMOOTH);
    // Pack alignment 1 keeps read-back rows tightly packed at three bytes per pixel with no
    // padding, as Snapshot's copy expects.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnable(GL_DEPTH_TEST);
    // GL_NORMALIZE renormalises normals after the modelview transform, which keeps lighting right
    // if that transform scales.
    glEnable(GL_NORMALIZE);
    OvSetupViewLights();
    // The trackball is centred on the origin with radius 1 only when the first context is made;
    // later frames keep whatever it has become.
    camera.trackball.center = glm::vec3(0.0f);
    camera.trackball.radius = 1.0f;
    return true;
}

wxSize CVelmoraView::PixelSize() const
{
    // The client size is in logical units, and the content scale turns it into device pixels: 800
    // x 600 at scale 1.5 becomes 1200 x 900.
    const wxSize client = GetClientSize();
    const double scale = GetContentScaleFactor();
    return wxSize(int(std::lround(client.x * scale)), int(std::lround(client.y * scale)));
}

wxPoint CVelmoraView::PixelPoint(const wxMouseEvent& event) const
{
    // For example, -1.4 gives -1 and -1.6 gives -2, where an int cast would give -1 for both.
    const double scale = GetContentScaleFactor();
    // A drag may leave the window: negative positions round to nearest too.
    return wxPoint(int(std::lround(event.GetX() * scale)), int(std::lround(event.GetY() * scale)));
}

// One frame into the back buffer; shown when show is set. Frames of a view
// without a document or without area are skipped (a new canvas is 0 x 0).
bool CVelmoraView::DrawFrame(bool show)
{
    // Each check returns before any GL call is made: no document, an empty window, or no context
    // yet.
    if (!document)
        return false;
    const wxSize size = PixelSize();
    if (size.x <= 0 || size.y <= 0)
        return false;
    if (!EnsureContext())
        return false;
    SetCurrent(*context);
    RenderScene(size.x, size.y);
    if (show)
        SwapBuffers();
    return true;
}

void CVelmoraView::OnPaint(wxPaintEvent&)
{
    {
        // The paint DC is made on every paint event, even when no frame is drawn, and it is gone
        // before the listener runs. framesPainted counts only frames actually drawn.
        wxPaintDC dc(this);
        if (DrawFrame(true))
            ++framesPainted;
    }
    // A copy: the listener may replace itself.
    if (const std::function<void()> listener = afterPaint)
        listener();
}

wxImage CVelmoraView::Snapshot()
{
    // The frame is drawn but not swapped, so the back buffer still holds it for glReadPixels.
    if (!DrawFrame(false))
        return wxImage();
    const wxSize size = PixelSize();
    std::vector<unsigned char> rgb(size_t(size.x) * size.y * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // Swapping afterwards also shows the frame that was read.
    SwapBuffers();
    wxImage image(size.x, size.y, false);
    unsigned char* out = image.GetData();
    const size_t row = size_t(size.x) * 3;
    // GL rows run bottom-up and wxImage rows run top-down: for a height of 600, image row 0 is
    // copied from GL row 599.
    for (int y = 0; y < size.y; ++y)
        std::copy_n(rgb.data() + size_t(size.y - 1 - y) * row, row, out + size_t(y) * row);
    return image;
}

void CVelmoraView::Redraw()
{
    // Refresh alone only queues a paint. Update paints at once, so commands and button presses
    // show their effect before the call returns.
    Refresh(false);
    Update();
}

// Frame

void CVelmoraView::RenderScene(int width, int height)
{
    // The clear is white with zero alpha, and the gradient background then covers the whole colour
    // buffer.
    glClearColor(1.0f, 1.0f, 1.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // SetupProjection loads the look-at into the modelview matrix. The trackball matrix is
    // multiplied after it below, so vertices pass through the trackball before the look-at.
    SetupProjection(width, height);
    DrawBackground();
    // The lights are set up and placed under the look-at matrix alone, before the trackball is
    // applied.
    OvSetupViewLights();
    OvPlaceViewLights();

    glPushMatrix();
    const glm::mat4 track = camera.trackball.Matrix();
    glMultMatrixf(&track[0][0]);
    // The inner push scopes the model and the logo. The compass is drawn after that push is
    // popped, with the trackball still applied.
    glPushMatrix();
    if (m_bBackfaceCulling)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    // The scene carries this frame's size and matrices for the split outline drawing.
    OvFrameScene scene;
    scene.width = width;
    scene.height = height;
    scene.projection = camera.ProjectionMatrix(width, height);
    scene.lookAt = camera.LookAtMatrix();
    scene.track = track;
    scene.culling = m_bBackfaceCulling != 0;
    DrawModel(scene);
    DrawLogoOverlay(width, height);
    glPopMatrix();
    DrawCompass();
    glPopMatrix();
}

void CVelmoraView::SetupProjection(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    const glm::mat4 projection = camera.ProjectionMatrix(width, height);
    // glm matrices are column-major, as glLoadMatrixf expects, so they are passed directly.
    glLoadMatrixf(&projection[0][0]);
    glMatrixMode(GL_MODELVIEW);
    const glm::mat4 lookAt = camera.LookAtMatrix();
    glLoadMatrixf(&lookAt[0][0]);
    // Mouse events until the next frame use this frame's camera.
    camera.SetFrame(width, height);
}

void CVelmoraView::DrawBackground()
{
    // Both matrices are replaced for a full-viewport quad in normalised coordinates and restored
    // afterwards.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT);
    // With depth testing off the quad also writes no depth, so the model draws over it everywhere.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_TRIANGLE_STRIP);
    // Dark grey runs along the top edge and a light blue-grey along the bottom, and the strip
    // blends between them. The last colour sent is the light one, which the logo overlay reuses.
    glColor3ub(82, 82, 82);
    glVertex2f(-1.0f, 1.0f);
    glColor3ub(226, 226, 234);
    glVertex2f(-1.0f, -1.0f);
    glColor3ub(82, 82, 82);
    glVertex2f(1.0f, 1.0f);
    glColor3ub(226, 226, 234);
    glVertex2f(1.0f, -1.0f);
    glEnd();
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void CVelmoraView::DrawModel(const OvFrameScene& scene)
{
    const OvMeshModel& model = document->ViewModel();
    // Every attribute is pushed, so whatever GL state and colour the renderers leave behind is
    // restored when the model is done.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    // A stale model drops both recorded geometries and the split outline state, because the
    // selection's recording is built on the same model. The counter counts re-recordings.
    if (!m_bModelListValid) {
        selectionGeometry.Clear();
        modelGeometry.Clear();
        splitOutlines.Forget();
        ++modelRecordings;
        m_bModelListValid = true;
    }
    // A Flat Lines model of one large mesh, nothing selected: its outlines
    // are drawn beside the window while the window draws its facets.
    const IOvMesh3d* single = model.groups.empty() ? &model.mesh : nullptr;
    OvColour colour = model.colour;
    if (model.groups.size() == 1) {
        const std::string& name = model.groups.begin()->first;
        single = model.GroupMesh(name);
        colour = model.GroupColour(name);
    }
    // Splits is asked before Start, so Start runs only for a mesh it accepts. If Finish fails, the
    // outlines are drawn here the usual way, so the frame never lacks them; splitFrames counts the
    // frames finished on the side.
    if (m_pRenderer->modeId == OvRenderMode::FlatLines && document->IsWholeModelSelected() && single &&
        splitOutlines.Splits(single->FacetCount()) && splitOutlines.Start(scene, *single, colour)) {
        COvMeshFlatWireRenderer::DrawFacets(modelGeometry, *single, colour);
        if (splitOutlines.Finish())
            ++splitFrames;
        else
            COvMeshFlatWireRenderer::DrawOutlines(modelGeometry, *single, colour);
    } else if (!model.groups.empty()) {
        m_pRenderer->DrawModel(modelGeometry, model);
    } else {
        m_pRenderer->DrawMesh(modelGeometry, model.mesh, model.colour);
    }

    // A highlight is drawn only when one group is selected. A selected name with no mesh in the
    // model draws nothing.
    if (!document->IsWholeModelSelected()) {
        if (!m_bSelectionListValid) {
            selectionGeometry.Clear();
            ++selectionRecordings;
            m_bSelectionListValid = true;
        }
        const std::string name = document->SelectedGroupName();
        if (const OvSubmesh3d* group = model.GroupMesh(name))
            m_pRenderer->DrawSelection(selectionGeometry, *group, model.GroupColour(name));
    }
    glPopMatrix();
    glPopAttrib();
}

void CVelmoraView::DrawCompass()
{
    if (!m_bShowCompass)
        return;
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    // Clearing depth lets the gizmo draw over the model. The push restores the depth state, not
    // the cleared contents.
    glClear(GL_DEPTH_BUFFER_BIT);
    // Only the rotation mode draws itself; pan, Z and scale draw nothing.
    if (camera.trackball.currentMode == OvTrackMode::Sphere)
        DrawTrackballGizmo(camera.trackball);
    glPopAttrib();
}

// A logo that cannot be decoded, or is not the expected size, leaves the
// overlay out: no texture is made from it.
void CVelmoraView::CreateLogoTexture()
{
    // The texture is made at most once per view.
    if (hasLogoTexture)
        return;
    // Bottom row first: texture row 0 is the picture's bottom row.
    std::vector<unsigned char> rgba;
    if (!DecodeLogoTexels(kOvLogoPng, sizeof(kOvLogoPng), rgba))
        return;
    // Earlier errors are drained so that the check below reports only this texture's calls.
    while (glGetError() != GL_NO_ERROR) {}
    glPushAttrib(GL_TEXTURE_BIT);
    glGenTextures(1, &m_nLogoTexture);
    glBindTexture(GL_TEXTURE_2D, m_nLogoTexture);
    // Alignment 4 suits rows of 256 texels at four bytes each, which are always a multiple of four
    // bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Nearest filtering is used because the strip is drawn at one texel per pixel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kLogoSize, kLogoSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPopAttrib();
    // On any error the texture is deleted and hasLogoTexture stays false, so the overlay is left
    // out.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &m_nLogoTexture);
        m_nLogoTexture = 0;
        return;
    }
    hasLogoTexture = true;
}

void CVelmoraView::DrawLogoOverlay(int width, int height)
{
    if (!hasLogoTexture)
        return;
    // A pixel-space orthographic projection: one unit is one pixel, counted from the window's
    // lower-left corner.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, width, 0, height);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    // With no depth test and no lighting, the logo lies over everything and is blended by its
    // alpha.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, m_nLogoTexture);
    // The texels are modulated by the background's last colour. It is set here
    // again: Mesa's attribute stack does not always restore the current colour
    // after the model's highlight, which would tint the logo.
    glColor3ub(226, 226, 234);
    glPushMatrix();
    glTranslatef(float(kLogoLeft), float(kLogoBottom), 0.0f);
    // The bottom 25 rows of the picture at one texel per pixel.
    const float top = float(kLogoStripHeight) / kLogoSize;
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(float(kLogoSize), 0.0f);
    glTexCoord2f(1.0f, top);
    glVertex2f(float(kLogoSize), float(kLogoStripHeight));
    glTexCoord2f(0.0f, top);
    glVertex2f(0.0f, float(kLogoStripHeight));
    glEnd();
    glPopMatrix();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Document updates and commands

void CVelmoraView::OnInitialUpdate()
{
    // Both recordings are marked stale, and the perspective standard view then sets the camera
    // from the model's box and redraws.
    m_bModelListValid = false;
    m_bSelectionListValid = false;
    SetStandardView(OvStandardView::Perspective);
}

void CVelmoraView::OnUpdate(int hint)
{
    // A model change makes both recordings stale and a selection change only the selection's. Any
    // other hint just repaints.
    if (hint == kHintModelChanged) {
        m_bModelListValid = false;
        m_bSelectionListValid = false;
    } else if (hint == kHintSelectionChanged) {
        m_bSelectionListValid = false;
    }
    Refresh(false);
}

void CVelmoraView::SetRenderMode(OvRenderMode modeId)
{
    // A mode outside the six gives no renderer, and the current renderer is kept unchanged.
    std::unique_ptr<COvMeshRenderer> renderer = MakeMeshRenderer(modeId);
    if (!renderer)
        return;
    m_pRenderer = std::move(renderer);
    // Geometry recorded under the old style is not reused by the new one, so both recordings are
    // marked stale.
    m_bModelListValid = false;
    m_bSelectionListValid = false;
    Redraw();
}

void CVelmoraView::SetStandardView(OvStandardView kind)
{
    // Without a document the camera gets a default-constructed box. On a new canvas the size can
    // be 0 x 0, and it is passed on as it is.
    OvBoundingBox box;
    if (document)
        box = document->ViewModel().mesh.BoundingBox();
    const wxSize size = PixelSize();
    camera.SetStandardView(kind, size.x, size.y, box);
    Redraw();
}

void CVelmoraView::OnBackfaceCulling()
{
    m_bBackfaceCulling = !m_bBackfaceCulling;
    Redraw();
}

void CVelmoraView::OnCompassIcon()
{
    m_bShowCompass = !m_bShowCompass;
    Redraw();
}

bool CVelmoraView::IsViewCommand(int id)
{
    // The test relies on ID_RENDER_BOUNDING_BOX to ID_RENDER_FLAT, and ID_VIEW_TOP to
    // ID_RENDER_BACKFACE_CULLING, being contiguous ranges.
    return (id >= ID_RENDER_BOUNDING_BOX && id <= ID_RENDER_FLAT) ||
        (id >= ID_VIEW_TOP && id <= ID_RENDER_BACKFACE_CULLING) || id == ID_RENDER_COMPASS_ICON;
}

namespace {

// The render mode each render command selects.
constexpr std::pair<int, OvRenderMode> kRenderModeCommands[] = {
    {ID_RENDER_BOUNDING_BOX, OvRenderMode::BoundingBox}, {ID_RENDER_POINTS, OvRenderMode::Points},
    {ID_RENDER_WIREFRAME, OvRenderMode::Wireframe},      {ID_RENDER_HIDDEN_LINES, OvRenderMode::HiddenLines},
    {ID_RENDER_FLAT_LINES, OvRenderMode::FlatLines},     {ID_RENDER_FLAT, OvRenderMode::Flat},
};

// The render mode a command selects; none for the view's other commands.
std::optional<OvRenderMode> RenderModeOf(int id)
{
    for (const auto& [command, mode] : kRenderModeCommands)
        if (command == id)
            return mode;
    return std::nullopt;
}

} // namespace

bool CVelmoraView::RunCommand(int id)
{
    // Render commands are matched through the table before the switch.
    if (const std::optional<OvRenderMode> mode = RenderModeOf(id)) {
        SetRenderMode(*mode);
        return true;
    }
    switch (id) {
    case ID_VIEW_TOP:
    case ID_VIEW_BOTTOM:
    case ID_VIEW_LEFT:
    case ID_VIEW_RIGHT:
    case ID_VIEW_FRONT:
    case ID_VIEW_BACK:
    case ID_VIEW_PERSPECTIVE:
        // The enum value is the offset from ID_VIEW_TOP, so the seven view ids must be consecutive
        // and in OvStandardView's order: ID_VIEW_TOP + 2 gives the enum's third value.
        SetStandardView(static_cast<OvStandardView>(id - ID_VIEW_TOP));
        return true;
    case ID_RENDER_BACKFACE_CULLING:
        OnBackfaceCulling();
        return true;
    case ID_RENDER_COMPASS_ICON:
        OnCompassIcon();
        return true;
    default:
        return false;
    }
}

bool CVelmoraView::IsCommandChecked(int id) const
{
    // A render command is checked when it names the current style.
    if (const std::optional<OvRenderMode> mode = RenderModeOf(id))
        return RenderModeId() == *mode;
    switch (id) {
    case ID_RENDER_BACKFACE_CULLING:
        return m_bBackfaceCulling != 0;
    case ID_RENDER_COMPASS_ICON:
        return m_bShowCompass;
    default:
        return false;
    }
}

OvPrintResult CVelmoraView::OnFilePrint(wxPageSetupDialogData& setup, bool withDialog)
{
    // Without the dialog the page goes to the printer chosen before; with none
    // known there is nothing to print on (the toolkit would only log it).
    if (!withDialog && !HasPrinter())
        return OvPrintResult::NoPrinter;
    // The setup's print data is copied, so the setup changes only after a successful print.
    wxPrintDialogData printData(setup.GetPrintData());
    wxPrinter printer(&printData);
    // The page is a snapshot of the view as drawn now. It is an empty image when no frame can be
    // drawn.
    OvViewPrintout printout(Snapshot());
    if (printer.Print(this, &printout, withDialog)) {
        // The printer chosen in the dialog is kept in the setup, which is what a later print
        // without the dialog uses.
        setup.SetPrintData(printer.GetPrintDialogData().GetPrintData());
        return OvPrintResult::Printed;
    }
    // Any failure other than a cancel is reported as Failed.
    return wxPrinter::GetLastError() == wxPRINTER_CANCELLED ? OvPrintResult::Cancelled : OvPrintResult::Failed;
}

wxWindow* CVelmoraView::OnFilePrintPreview(const wxPageSetupDialogData& setup)
{
    const wxImage picture = Snapshot();
    wxPrintDialogData printData(setup.GetPrintData());
    // One printout serves the preview window and the other serves printing from it; both hold the
    // same snapshot.
    auto* preview = new wxPrintPreview(new OvViewPrintout(picture), new OvViewPrintout(picture), &printData);
    // An unusable preview is deleted and null is returned.
    if (!preview->IsOk()) {
        delete preview;
        return nullptr;
    }
    auto* frame = new wxPreviewFrame(preview, wxGetTopLevelParent(this), "Print Preview", wxDefaultPosition,
                                     FromDIP(wxSize(800, 900)));
    frame->Initialize();
    frame->Show();
    return frame;
}

void CVelmoraView::OnMenu(wxCommandEvent& event)
{
    // Ids that RunCommand does not handle are skipped on to other handlers.
    if (!RunCommand(event.GetId()))
        event.Skip();
}

void CVelmoraView::OnUpdateMenu(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    if (!IsViewCommand(id)) {
        event.Skip();
        return;
    }
    // The standard views are plain commands and get no check mark.
    if (id < ID_VIEW_TOP || id > ID_VIEW_PERSPECTIVE)
        event.Check(IsCommandChecked(id));
}

// Mouse and keys

void CVelmoraView::UpdateTrackballCursor()
{
    const OvViewCursor id = camera.Cursor();
    // kOvCursorNone skips the cache, and an id the cache cannot build also gives a null cursor.
    const wxCursor* cursor = id != kOvCursorNone ? OvCursorCache::Instance().GetCursor(id) : nullptr;
    if (cursor) {
        SetCursor(*cursor);
        cursorHidden = false;
    } else {
        // No mode, or a mode without a cursor: the cursor is hidden until the next move.
        SetCursor(wxCursor(wxCURSOR_BLANK));
        cursorHidden = true;
    }
}

void CVelmoraView::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    const wxPoint p = PixelPoint(event);
    // The toolkit's modifier state becomes the camera's modifier bits.
    const int modifiers = (event.ControlDown() ? OvViewCamera::kModCtrl : 0) |
        (event.ShiftDown() ? OvViewCamera::kModShift : 0) | (event.AltDown() ? OvViewCamera::kModAlt : 0);
    // A true result means a drag began. The capture keeps moves arriving from outside the window.
    // It is taken only when not already held, because wxWidgets keeps a capture stack that needs
    // one release per capture.
    if (camera.LeftDown(p.x, p.y, PixelSize().y, modifiers)) {
        UpdateTrackballCursor();
        if (!HasCapture())
            CaptureMouse();
        Redraw();
    }
    event.Skip();
}

void CVelmoraView::OnMiddleDown(wxMouseEvent& event)
{
    SetFocus();
    const wxPoint p = PixelPoint(event);
    if (camera.MiddleDown(p.x, p.y, PixelSize().y)) {
        UpdateTrackballCursor();
        if (!HasCapture())
            CaptureMouse();
        Redraw();
    }
    event.Skip();
}

void CVelmoraView::EndTrackballDrag(int button)
{
    // No drag ended for this button, so the cursor and the capture stay as they are.
    if (!camera.EndDrag(button))
        return;
    UpdateTrackballCursor();
    if (HasCapture())
        ReleaseMouse();
    Redraw();
}

void CVelmoraView::OnLeftUp(wxMouseEvent& event)
{
    EndTrackballDrag(OvTrackball::kButtonLeft);
    event.Skip();
}

void CVelmoraView::OnMiddleUp(wxMouseEvent& event)
{
    EndTrackballDrag(OvTrackball::kButtonMiddle);
    event.Skip();
}

// Losing the capture (another window took it) ends the drag as a release would.
void CVelmoraView::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // kMouseBits ends a drag by any button. The capture is already gone, so none is released.
    if (camera.EndDrag(OvTrackball::kMouseBits)) {
        UpdateTrackballCursor();
        Refresh(false);
    }
}

void CVelmoraView::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint p = PixelPoint(event);
    // When the camera takes the move the view is repainted. Otherwise a cursor hidden by
    // UpdateTrackballCursor is set back to the default.
    if (camera.Move(p.x, p.y, PixelSize().y)) {
        // Invalidate only: moves arriving before the next paint share one frame.
        Refresh(false);
    } else if (cursorHidden) {
        SetCursor(wxNullCursor);
        cursorHidden = false;
    }
    event.Skip();
}

void CVelmoraView::OnMouseWheel(wxMouseEvent& event)
{
    // Horizontal wheel events are passed on untouched.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        event.Skip();
        return;
    }
    SetFocus();
    CursorRestorer restorer(this);
    // kModButton is set when any button is held or the camera is in the middle of a drag.
    const int modifiers = (event.ShiftDown() ? OvViewCamera::kModShift : 0) |
        (event.ControlDown() ? OvViewCamera::kModCtrl : 0) |
        (event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown() || camera.IsDragging()
             ? OvViewCamera::kModButton
             : 0);
    // A zero or negative wheel delta falls back to 120.
    const int wheelDelta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    // The rotation is scaled to kNotch per notch: 240 with a delta of 120 gives twice kNotch, and
    // a touchpad's 30 of 120 gives a quarter, rounded toward zero by integer division.
    const int delta = event.GetWheelRotation() * int(OvViewCamera::kNotch) / wheelDelta;
    // The restorer puts the previous cursor back when the handler returns, so the zoom cursor
    // shows only while Redraw paints.
    if (camera.Wheel(modifiers, delta) == OvWheelTarget::Trackball)
        if (const wxCursor* zoom = OvCursorCache::Instance().GetCursor(kOvCursorZoom))
            SetCursor(*zoom);
    Redraw();
    event.Skip();
}

namespace {

OvViewKey ViewKey(int keyCode)
{
    // Only the three modifier keys are told apart; every other key is Other.
    switch (keyCode) {
    case WXK_SHIFT:
        return OvViewKey::Shift;
    case WXK_CONTROL:
        return OvViewKey::Ctrl;
    case WXK_ALT:
        return OvViewKey::Alt;
    default:
        return OvViewKey::Other;
    }
}

} // namespace

void CVelmoraView::OnKeyDown(wxKeyEvent& event)
{
    // The cursor and the frame are updated only when KeyDown returns true.
    if (camera.KeyDown(ViewKey(event.GetKeyCode()))) {
        UpdateTrackballCursor();
        Redraw();
    }
    event.Skip();
}

void CVelmoraView::OnKeyUp(wxKeyEvent& event)
{
    if (camera.KeyUp(ViewKey(event.GetKeyCode()))) {
        UpdateTrackballCursor();
        Redraw();
    }
    event.Skip();
}
