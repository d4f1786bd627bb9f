// SPDX-License-Identifier: MIT
#include "OvViewerImages.h"

#include <functional>

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/imaglist.h>

#include "OvCommandIds.h"
#include "OvViewCommands.h"

namespace {

// Every picture is drawn on a 32 x 32 grid and scaled to the size asked for.
using Painter = std::function<void(wxGraphicsContext&)>;

const wxColour kInk(52, 60, 72);
const wxColour kTop(166, 200, 238);
const wxColour kLeft(94, 148, 212);
const wxColour kRight(58, 108, 178);
const wxColour kAccent(232, 140, 40);
const wxColour kPaper(252, 252, 250);
const wxColour kGreen(60, 160, 90);
const wxColour kRed(214, 66, 60);

// Paint draws the painter's 32-unit picture into a size x size image and returns it as a bitmap.
// The context is scaled by size/32, so at size 16 one grid unit is half a pixel. If no graphics
// context can be made, the result is the empty transparent image.
wxBitmap Paint(int size, const Painter& painter)
{
    wxImage image(size, size);
    image.InitAlpha();
    // Every pixel starts fully transparent, so only what the painter draws becomes visible and the
    // rest of the square shows whatever lies behind the bitmap.
    std::fill_n(image.GetAlpha(), size * size, 0);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    if (gc) {
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc->Scale(size / 32.0, size / 32.0);
        painter(*gc);
        // The bitmap is built from the image after this point, so the context must be released
        // first or the bitmap would lack the drawing.
        gc.reset(); // writes the drawing back into the image
    }
    return wxBitmap(image);
}

// A point in grid units, before the context's scale turns it into pixels.
struct Pt
{
    double x, y;
};

// Joins the points in order and closes the path back to the first. wxNullColour as fill leaves the
// inside transparent, and as line leaves the shape without an outline. Width is in grid units, so
// it scales with the picture.
void Polygon(wxGraphicsContext& gc, std::initializer_list<Pt> points, const wxColour& fill, const wxColour& line,
             double width = 1.5, bool dashed = false)
{
    wxGraphicsPath path = gc.CreatePath();
    bool first = true;
    for (const Pt& p : points) {
        if (first)
            path.MoveToPoint(p.x, p.y);
        else
            path.AddLineToPoint(p.x, p.y);
        first = false;
    }
    path.CloseSubpath();
    gc.SetBrush(fill.IsOk() ? wxBrush(fill) : *wxTRANSPARENT_BRUSH);
    if (line.IsOk()) {
        wxGraphicsPenInfo pen(line, width);
        if (dashed)
            pen.Style(wxPENSTYLE_SHORT_DASH);
        gc.SetPen(gc.CreatePen(pen));
    } else {
        gc.SetPen(*wxTRANSPARENT_PEN);
    }
    gc.DrawPath(path);
}

// A single stroke from a to b with round ends, optionally in short dashes. Each call creates its
// own pen, so it overrides whatever pen an earlier shape set.
void Line(wxGraphicsContext& gc, Pt a, Pt b, const wxColour& colour, double width = 1.5, bool dashed = false)
{
    wxGraphicsPenInfo pen(colour, width);
    pen.Cap(wxCAP_ROUND);
    if (dashed)
        pen.Style(wxPENSTYLE_SHORT_DASH);
    gc.SetPen(gc.CreatePen(pen));
    gc.StrokeLine(a.x, a.y, b.x, b.y);
}

// A filled disc of radius r centred on c, without an outline.
void Dot(wxGraphicsContext& gc, Pt c, double r, const wxColour& colour)
{
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.SetBrush(wxBrush(colour));
    gc.DrawEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
}

// Draws the shaft, then a filled head along the unit direction. The tip lies 1.5 units past `to`,
// and the base lies 4.5 back and 3.15 to each side. For example, from (17,16) to (29,16) the tip
// is (30.5,16) and the base corners are (24.5,19.15) and (24.5,12.85).
void Arrow(wxGraphicsContext& gc, Pt from, Pt to, const wxColour& colour, double width = 2.0)
{
    Line(gc, from, to, colour, width);
    const double dx = to.x - from.x, dy = to.y - from.y;
    // The 1e-6 floor keeps a zero-length arrow from dividing by zero. In that case ux and uy are
    // 0, so all three head points fall on `to`.
    const double length = std::max(1e-6, std::hypot(dx, dy));
    const double ux = dx / length, uy = dy / length;
    const double head = 4.5;
    Polygon(gc,
            {{to.x + ux * 1.5, to.y + uy * 1.5},
             {to.x - ux * head - uy * head * 0.7, to.y - uy * head + ux * head * 0.7},
             {to.x - ux * head + uy * head * 0.7, to.y - uy * head - ux * head * 0.7}},
            colour, wxNullColour);
}

// An isometric cube on the 32 grid, scaled about its centre and moved.
struct Cube
{
    // Scale shrinks or grows the cube about the grid point (16,16.5) before the shift by dx, dy.
    // For example, Cube {0.5, -8, 6} puts T0 at (16-8, 16.5+(4-16.5)*0.5+6) = (8, 16.25).
    double scale = 1, dx = 0, dy = 0;
    // 16.5 is the vertical middle of the unscaled cube, halfway between the top corner at y 4 and
    // the bottom corner at y 29.
    Pt P(double x, double y) const { return {16 + (x - 16) * scale + dx, 16.5 + (y - 16.5) * scale + dy}; }
    // Visible corners: top back, top right, top front, top left; bottom right,
    // bottom front, bottom left; hidden: bottom back.
    Pt T0() const { return P(16, 4); }
    Pt T1() const { return P(28, 10); }
    Pt T2() const { return P(16, 16); }
    Pt T3() const { return P(4, 10); }
    // Each bottom corner lies 13 units below its top corner. B0 is hidden behind the faces and is
    // drawn only by HiddenEdges and the dashed faces in ViewCube.
    Pt B0() const { return P(16, 17); }
    Pt B1() const { return P(28, 23); }
    Pt B2() const { return P(16, 29); }
    Pt B3() const { return P(4, 23); }
};

// Fills the three visible faces in the order top, front-left, right, each outlined in edges. With
// wxNullColour edges the faces are drawn without outlines.
void ShadedCube(wxGraphicsContext& gc, const Cube& c, const wxColour& top, const wxColour& left, const wxColour& right,
                const wxColour& edges)
{
    Polygon(gc, {c.T0(), c.T1(), c.T2(), c.T3()}, top, edges, 1.2);
    Polygon(gc, {c.T3(), c.T2(), c.B2(), c.B3()}, left, edges, 1.2);
    Polygon(gc, {c.T2(), c.T1(), c.B1(), c.B2()}, right, edges, 1.2);
}

// Strokes the nine edges of the visible faces as separate lines: four around the top, three
// verticals and two along the bottom. A dashed cube therefore has every edge dashed.
void VisibleEdges(wxGraphicsContext& gc, const Cube& c, const wxColour& colour, bool dashed = false)
{
    const Pt edges[][2] = {{c.T0(), c.T1()}, {c.T1(), c.T2()}, {c.T2(), c.T3()}, {c.T3(), c.T0()}, {c.T1(), c.B1()},
                           {c.T2(), c.B2()}, {c.T3(), c.B3()}, {c.B1(), c.B2()}, {c.B2(), c.B3()}};
    for (const auto& e : edges)
        Line(gc, e[0], e[1], colour, 1.4, dashed);
}

// Draws the three edges that meet at the hidden corner B0, thinner and dashed. Callers draw these
// first, so visible edges and faces drawn afterwards lie over them.
void HiddenEdges(wxGraphicsContext& gc, const Cube& c, const wxColour& colour)
{
    for (Pt p : {c.T0(), c.B1(), c.B3()})
        Line(gc, c.B0(), p, colour, 1.0, true);
}

// A cube drawn lightly with one of its six faces picked out.
void ViewCube(wxGraphicsContext& gc, int face)
{
    // The whole cube is first drawn in pale tones, and then the face named by face is painted over
    // it. Top, front and right are visible faces, so they are filled solid and outlined in ink. An
    // id outside the six cases leaves only the pale cube.
    const Cube c;
    const wxColour faint(215, 224, 236);
    ShadedCube(gc, c, faint, faint, faint, wxColour(150, 160, 175));
    const wxColour pick = kAccent;
    // Accent colour at alpha 110 of 255. Bottom, left and back face away from the viewer, so they
    // get this see-through fill and a dashed outline, and the pale cube stays visible through
    // them.
    const wxColour see(kAccent.Red(), kAccent.Green(), kAccent.Blue(), 110);
    switch (face) {
    case ID_VIEW_TOP:
        Polygon(gc, {c.T0(), c.T1(), c.T2(), c.T3()}, pick, kInk, 1.2);
        break;
    case ID_VIEW_FRONT:
        Polygon(gc, {c.T3(), c.T2(), c.B2(), c.B3()}, pick, kInk, 1.2);
        break;
    case ID_VIEW_RIGHT:
        Polygon(gc, {c.T2(), c.T1(), c.B1(), c.B2()}, pick, kInk, 1.2);
        break;
    case ID_VIEW_BOTTOM:
        Polygon(gc, {c.B0(), c.B1(), c.B2(), c.B3()}, see, pick, 1.2, true);
        break;
    case ID_VIEW_LEFT:
        Polygon(gc, {c.T0(), c.T3(), c.B3(), c.B0()}, see, pick, 1.2, true);
        break;
    case ID_VIEW_BACK:
        Polygon(gc, {c.T0(), c.T1(), c.B1(), c.B0()}, see, pick, 1.2, true);
        break;
    }
}

// A sheet with its top-right corner cut off by fold units, then the folded-over triangle drawn on
// that corner. With the defaults the sheet spans x 7 to 25 and y 3 to 29.
void Page(wxGraphicsContext& gc, double x0 = 7, double y0 = 3, double w = 18, double h = 26)
{
    const double fold = 6;
    Polygon(gc, {{x0, y0}, {x0 + w - fold, y0}, {x0 + w, y0 + fold}, {x0 + w, y0 + h}, {x0, y0 + h}}, kPaper, kInk,
            1.4);
    Polygon(gc, {{x0 + w - fold, y0}, {x0 + w - fold, y0 + fold}, {x0 + w, y0 + fold}}, wxColour(220, 226, 234), kInk,
            1.2);
}

// Shapes are drawn back to front. The upper sheet is partly covered by the rounded body, and the
// lower sheet lies over the body. The two lines on the lower sheet and the dot at the body's right
// are drawn last.
void Printer(wxGraphicsContext& gc)
{
    Polygon(gc, {{9, 4}, {23, 4}, {23, 12}, {9, 12}}, kPaper, kInk, 1.3);
    gc.SetBrush(wxBrush(wxColour(120, 130, 145)));
    gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kInk, 1.3)));
    gc.DrawRoundedRectangle(3, 11, 26, 12, 2.5);
    Polygon(gc, {{9, 19}, {23, 19}, {23, 29}, {9, 29}}, kPaper, kInk, 1.3);
    Line(gc, {12, 23}, {20, 23}, kInk, 1.0);
    Line(gc, {12, 26}, {18, 26}, kInk, 1.0);
    Dot(gc, {25, 15}, 1.3, kGreen);
}

// The back panel with its tab, then a front panel whose top edge is shifted right and reaches x
// 30, slanting it against the back.
void Folder(wxGraphicsContext& gc)
{
    Polygon(gc, {{3, 8}, {12, 8}, {15, 11}, {27, 11}, {27, 26}, {3, 26}}, wxColour(230, 180, 80), kInk, 1.3);
    Polygon(gc, {{3, 26}, {7, 15}, {30, 15}, {27, 26}}, wxColour(248, 206, 110), kInk, 1.3);
}

// An outline with its top-right corner cut at 45 degrees, then two paper rectangles drawn over it.
void Disk(wxGraphicsContext& gc)
{
    Polygon(gc, {{4, 4}, {24, 4}, {28, 8}, {28, 28}, {4, 28}}, kLeft, kInk, 1.4);
    Polygon(gc, {{9, 4}, {22, 4}, {22, 12}, {9, 12}}, kPaper, kInk, 1.1);
    Polygon(gc, {{8, 17}, {24, 17}, {24, 28}, {8, 28}}, kPaper, kInk, 1.1);
}

// Each command id maps to a drawing on the 32 grid. Ids that share a picture share a case, as the
// two save commands do. Any id without a case falls to the default, the plain shaded cube, so
// every command gets a picture.
Painter PainterFor(int id)
{
    switch (id) {
    case ID_FILE_NEW:
        return [](wxGraphicsContext& gc) {
            Page(gc);
            Line(gc, {23, 21}, {23, 29}, kGreen, 2.5);
            Line(gc, {19, 25}, {27, 25}, kGreen, 2.5);
        };
    case ID_FILE_OPEN:
        return [](wxGraphicsContext& gc) { Folder(gc); };
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        return [](wxGraphicsContext& gc) {
            Disk(gc);
            // An accent stroke drawn diagonally across the disk. Its lower-left end is covered by
            // a short ink segment.
            Line(gc, {14, 27}, {28, 13}, kAccent, 3.0);
            Line(gc, {13, 28}, {14, 27}, kInk, 3.0);
        };
    case ID_FILE_PRINT:
        return [](wxGraphicsContext& gc) { Printer(gc); };
    case ID_FILE_PRINT_DIRECT:
        return [](wxGraphicsContext& gc) {
            Printer(gc);
            // A zig-zag accent shape drawn after the printer so it lies on top. It reaches the top
            // edge of the grid at (22,0).
            Polygon(gc, {{22, 0}, {16, 9}, {20, 9}, {17, 16}, {25, 6}, {21, 6}}, kAccent, kInk, 0.8);
        };
    case ID_FILE_PRINT_PREVIEW:
        return [](wxGraphicsContext& gc) {
            // The page is moved left and shortened so that the circle (x and y 13 to 24) and the
            // handle ending at (29,29) stay inside the grid.
            Page(gc, 4, 3, 18, 24);
            gc.SetBrush(wxBrush(wxColour(210, 230, 250, 180)));
            gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kInk, 2.0)));
            gc.DrawEllipse(13, 13, 11, 11);
            Line(gc, {22.5, 22.5}, {29, 29}, kInk, 3.0);
        };
    case ID_FILE_PRINT_SETUP:
        return [](wxGraphicsContext& gc) {
            Page(gc);
            // Three rows at y 11, 17 and 23. Each row's dot sits 4 units further right than the
            // last, at x 12, 16 and 20.
            for (int i = 0; i < 3; ++i) {
                const double y = 11 + 6 * i;
                Line(gc, {10, y}, {22, y}, kInk, 1.2);
                Dot(gc, {12.0 + 4 * i, y}, 2.0, kLeft);
            }
        };
    case ID_FILE_CLOSE:
        return [](wxGraphicsContext& gc) {
            Page(gc);
            Line(gc, {12, 13}, {20, 21}, kRed, 2.8);
            Line(gc, {20, 13}, {12, 21}, kRed, 2.8);
        };
    case ID_FILE_MRU_FILE1:
        return [](wxGraphicsContext& gc) {
            gc.SetBrush(wxBrush(kPaper));
            gc.SetPen(gc.CreatePen(wxGraphicsPenInfo(kInk, 1.8)));
            gc.DrawEllipse(4, 4, 24, 24);
            Line(gc, {16, 16}, {16, 8}, kInk, 2.0);
            // The second hand is shorter and drawn in the accent colour; both hands start at the
            // centre of the circle.
            Line(gc, {16, 16}, {22, 19}, kAccent, 2.0);
        };
    case ID_APP_EXIT:
        return [](wxGraphicsContext& gc) {
            Polygon(gc, {{5, 3}, {19, 3}, {19, 29}, {5, 29}}, wxColour(200, 170, 130), kInk, 1.4);
            Dot(gc, {16, 17}, 1.3, kInk);
            Arrow(gc, {17, 16}, {29, 16}, kRed, 2.5);
        };
    case ID_APP_ABOUT:
        return [](wxGraphicsContext& gc) {
            gc.SetBrush(wxBrush(kLeft));
            gc.SetPen(*wxTRANSPARENT_PEN);
            gc.DrawEllipse(2, 2, 28, 28);
            Dot(gc, {16, 9.5}, 2.2, *wxWHITE);
            Line(gc, {16, 15}, {16, 24}, *wxWHITE, 3.6);
        };
    case ID_EDIT_UNIFY_NORMALS:
        return [](wxGraphicsContext& gc) {
            // A zig-zag strip along the bottom, then three arrows that each rise 14 units from a
            // point on it.
            Polygon(gc, {{2, 26}, {9, 20}, {16, 25}, {23, 19}, {30, 24}, {30, 30}, {2, 30}}, kTop, kInk, 1.2);
            for (Pt base : {Pt {6, 22}, Pt {16, 23}, Pt {26, 21}})
                Arrow(gc, base, {base.x, base.y - 14}, kGreen, 2.2);
        };
    case ID_EDIT_INVERT_FACETS:
        return [](wxGraphicsContext& gc) {
            Polygon(gc, {{3, 24}, {22, 28}, {14, 14}}, kLeft, kInk, 1.3);
            Arrow(gc, {25, 17}, {25, 3}, kGreen, 2.2);
            Arrow(gc, {29, 6}, {29, 20}, kRed, 2.2);
        };
    case ID_EDIT_MERGE_SHELLS:
        return [](wxGraphicsContext& gc) {
            // Two cubes in the same colours, shrunk to 0.62 and shifted by (-5,4) and (5,-4), so
            // they overlap.
            ShadedCube(gc, Cube {0.62, -5, 4}, kTop, kLeft, kRight, kInk);
            ShadedCube(gc, Cube {0.62, 5, -4}, kTop, kLeft, kRight, kInk);
        };
    case ID_EDIT_SPLIT_SHELLS:
        return [](wxGraphicsContext& gc) {
            // Split uses smaller cubes shifted further apart than merge does, and gives the second
            // cube the accent colours.
            ShadedCube(gc, Cube {0.5, -8, 6}, kTop, kLeft, kRight, kInk);
            ShadedCube(gc, Cube {0.5, 8, -7}, wxColour(250, 200, 140), kAccent, wxColour(190, 110, 30), kInk);
        };
    case ID_EDIT_FILL_HOLES:
        return [](wxGraphicsContext& gc) {
            Polygon(gc, {{2, 12}, {20, 4}, {30, 20}, {12, 28}}, kLeft, kInk, 1.3);
            Polygon(gc, {{11, 14}, {19, 11}, {22, 18}, {14, 21}}, kAccent, *wxWHITE, 1.3, true);
        };
    case ID_RENDER_BOUNDING_BOX:
        return [](wxGraphicsContext& gc) {
            const Cube c;
            // Dashed edges around a solid dot placed at the cube's middle.
            VisibleEdges(gc, c, kInk, true);
            Dot(gc, {16, 17}, 5, kLeft);
        };
    case ID_RENDER_POINTS:
        return [](wxGraphicsContext& gc) {
            const Cube c;
            // Only the seven visible corners are drawn; the hidden B0 is left out.
            for (Pt p : {c.T0(), c.T1(), c.T2(), c.T3(), c.B1(), c.B2(), c.B3()})
                Dot(gc, p, 2.3, kInk);
        };
    case ID_RENDER_WIREFRAME:
        return [](wxGraphicsContext& gc) {
            const Cube c;
            HiddenEdges(gc, c, kInk);
            VisibleEdges(gc, c, kInk);
        };
    case ID_RENDER_HIDDEN_LINES:
        // The three render-mode pictures below differ only in fill and edges: plain paper faces
        // with ink edges here, shaded faces with ink edges next, and shaded faces without edges
        // last.
        return [](wxGraphicsContext& gc) { ShadedCube(gc, Cube {}, kPaper, kPaper, kPaper, kInk); };
    case ID_RENDER_FLAT_LINES:
        return [](wxGraphicsContext& gc) { ShadedCube(gc, Cube {}, kTop, kLeft, kRight, kInk); };
    case ID_RENDER_FLAT:
        return [](wxGraphicsContext& gc) { ShadedCube(gc, Cube {}, kTop, kLeft, kRight, wxNullColour); };
    case ID_RENDER_BACKFACE_CULLING:
        return [](wxGraphicsContext& gc) {
            const Cube c;
            HiddenEdges(gc, c, kInk);
            // The top and right faces are filled. The front face is left as a dashed outline with
            // no fill, so the hidden edges drawn first show through it.
            Polygon(gc, {c.T0(), c.T1(), c.T2(), c.T3()}, kTop, kInk, 1.2);
            Polygon(gc, {c.T2(), c.T1(), c.B1(), c.B2()}, kRight, kInk, 1.2);
            Polygon(gc, {c.T3(), c.T2(), c.B2(), c.B3()}, wxNullColour, kInk, 1.2, true);
        };
    case ID_RENDER_COMPASS_ICON:
        return [](wxGraphicsContext& gc) {
            const Pt o {12, 20};
            Arrow(gc, o, {28, 26}, kRed, 2.4);
            Arrow(gc, o, {12, 3}, kGreen, 2.4);
            Arrow(gc, o, {3, 27}, kLeft, 2.4);
            Dot(gc, o, 2.2, kInk);
        };
    case ID_VIEW_TOP:
    case ID_VIEW_BOTTOM:
    case ID_VIEW_LEFT:
    case ID_VIEW_RIGHT:
    case ID_VIEW_FRONT:
    case ID_VIEW_BACK:
        // The lambda captures id so that ViewCube knows which of the six faces to pick out.
        return [id](wxGraphicsContext& gc) { ViewCube(gc, id); };
    case ID_VIEW_PERSPECTIVE:
        return [](wxGraphicsContext& gc) {
            // A tapering top over a front rectangle. Dashed lines from the top's back corners meet
            // at (16,1).
            Polygon(gc, {{9, 6}, {23, 6}, {28, 12}, {4, 12}}, kTop, kInk, 1.2);
            Polygon(gc, {{4, 12}, {28, 12}, {28, 29}, {4, 29}}, kLeft, kInk, 1.2);
            Line(gc, {9, 6}, {16, 1}, kInk, 0.8, true);
            Line(gc, {23, 6}, {16, 1}, kInk, 0.8, true);
        };
    case ID_VIEW_PROPERTIES_PANE:
        return [](wxGraphicsContext& gc) {
            Polygon(gc, {{4, 3}, {28, 3}, {28, 29}, {4, 29}}, kPaper, kInk, 1.4);
            for (int i = 0; i < 4; ++i) {
                // Four rows 5.5 units apart, at y 9, 14.5, 20 and 25.5.
                const double y = 9 + 5.5 * i;
                Dot(gc, {9, y}, 1.6, kLeft);
                Line(gc, {13, y}, {24, y}, kInk, 1.4);
            }
        };
    case ID_VIEW_GROUPS_PANE:
        return [](wxGraphicsContext& gc) {
            // A trunk from y 9 to 25 with branches at y 17 and 25. The small cubes sit at the
            // trunk's top, centred at (8,6.5), and at the ends of the branches, centred at
            // (20,16.5) and (20,25).
            Line(gc, {8, 9}, {8, 25}, kInk, 1.3);
            Line(gc, {8, 17}, {14, 17}, kInk, 1.3);
            Line(gc, {8, 25}, {14, 25}, kInk, 1.3);
            ShadedCube(gc, Cube {0.38, -8, -10}, kTop, kLeft, kRight, kInk);
            ShadedCube(gc, Cube {0.33, 4, 0}, wxColour(250, 200, 140), kAccent, wxColour(190, 110, 30), kInk);
            ShadedCube(gc, Cube {0.33, 4, 8.5}, wxColour(180, 230, 190), kGreen, wxColour(40, 120, 70), kInk);
        };
    default:
        return [](wxGraphicsContext& gc) { ShadedCube(gc, Cube {}, kTop, kLeft, kRight, kInk); };
    }
}

} // namespace

// Paints a new bitmap on every call; nothing is cached between calls.
wxBitmap CommandBitmap(int commandId, int size)
{
    return Paint(size, PainterFor(commandId));
}

std::unique_ptr<wxImageList> CreateGroupImages()
{
    constexpr int kWidth = 16, kHeight = 15;
    // A 16 x 15 list with masks and room for seven images.
    auto images = std::make_unique<wxImageList>(kWidth, kHeight, true, 7);
    const Painter model = [](wxGraphicsContext& gc) { ShadedCube(gc, Cube {0.95, 0, 0}, kTop, kLeft, kRight, kInk); };
    const Painter group = [](wxGraphicsContext& gc) {
        ShadedCube(gc, Cube {0.8, 0, 0}, wxColour(250, 200, 140), kAccent, wxColour(190, 110, 30), kInk);
    };
    const Painter blank = [](wxGraphicsContext&) {};
    // The blank entries fill positions 0, 2, 4, 5 and 6, so the model lands at index 1 and the
    // group at index 3.
    const Painter order[7] = {blank, model, blank, group, blank, blank, blank};
    for (const Painter& painter : order) {
        wxImage image = Paint(kWidth, painter).ConvertToImage();
        // The 16 x 16 drawing is cropped to 15 rows, keeping its top-left corner, so the bottom
        // pixel row is dropped. At scale 0.95 the model cube's lowest point is y 28.375 on the
        // grid, about 14.2 pixels, so the cube lies within the 15 rows kept.
        image.Resize(wxSize(kWidth, kHeight), wxPoint(0, 0));
        images->Add(wxBitmap(image));
    }
    return images;
}

wxIcon ProgramIcon(int size)
{
    wxIcon icon;
    // The cube slightly larger than the grid, with a translucent accent triangle over part of its
    // right face.
    icon.CopyFromBitmap(Paint(size, [](wxGraphicsContext& gc) {
        ShadedCube(gc, Cube {1.05, 0, 0}, kTop, kLeft, kRight, kInk);
        Polygon(gc, {{16, 16}, {28, 10}, {28, 23}}, wxColour(kAccent.Red(), kAccent.Green(), kAccent.Blue(), 200),
                wxNullColour);
    }));
    return icon;
}

wxBitmap GroupsPaneIcon()
{
    // Both pane icons reuse the command pictures at 16 pixels.
    return CommandBitmap(ID_VIEW_GROUPS_PANE, 16);
}

wxBitmap PropertiesPaneIcon()
{
    return CommandBitmap(ID_VIEW_PROPERTIES_PANE, 16);
}
