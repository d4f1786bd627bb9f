// SPDX-License-Identifier: MIT
#include "CPropertiesWnd.h"

#include <cfloat>

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "CVelmoraDoc.h"
#include "OvPaneContent.h"

namespace {

wxString CoordinateText(float v)
{
    return wxString::FromUTF8(FormatCoordinate(v));
}

wxColour ToWxColour(OvColour c)
{
    return wxColour(static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                    static_cast<unsigned char>((c >> 16) & 0xFF));
}

// wx 3.2 marks a grid manager that has not been sized yet with this width,
// and on its first resize lays the description box out with it.
constexpr int kUnsizedManagerWidth = -12345;
// The description box is inset by 3 pixels on each side; a manager narrower
// than that would give it a negative width.
constexpr int kNarrowestLaidOutWidth = 6;
// Height of the description box below the grid.
constexpr int kDescriptionHeight = 56;
// The grid's border, the splitter above the description box and the box's own
// frame, as the manager draws them.
constexpr int kGridDecorationHeight = 16;

// The grid manager, laid out only at sizes it can lay out: GTK reports every
// negative size request as a critical warning, and the grid then refreshes
// an invalid rectangle.
class OvPropertyGridManager : public wxPropertyGridManager
{
public:
    OvPropertyGridManager(wxWindow* parent, wxWindowID id, const wxSize& size, long style)
        : wxPropertyGridManager(parent, id, wxDefaultPosition, size, style)
    {
        // Bound handlers run before the class's own resize handler.
        Bind(wxEVT_SIZE, &OvPropertyGridManager::OnSize, this);
    }

private:
    void OnSize(wxSizeEvent& event)
    {
        const wxSize client = GetClientSize();
        // While the frame is still being placed the pane can be squeezed to
        // nothing: the layout waits for a usable size.
        if (client.x < kNarrowestLaidOutWidth)
            return;
        if (m_width == kUnsizedManagerWidth) {
            m_width = client.x;
            m_height = client.y;
            RecreateControls();
        }
        event.Skip();
    }
};

} // namespace

COvPoint3dGridProperty::COvPoint3dGridProperty(wxPropertyGridManager& gridManager, const wxString& label,
                                               const wxString& help, const OvPoint3d& p)
    : grid(gridManager)
{
    // A string item whose value is composed of its children's values.
    item = grid.Append(new wxStringProperty(label, wxPG_LABEL, "<composed>"));
    grid.SetPropertyHelpString(item, help);
    const char* const names[3] = {"x", "y", "z"};
    const char* const helps[3] = {"x coordinate", "y coordinate", "z coordinate"};
    const float values[3] = {p.x, p.y, p.z};
    for (int axis = 0; axis < 3; ++axis) {
        coordinates[axis] =
            grid.AppendIn(item, new wxStringProperty(names[axis], wxPG_LABEL, CoordinateText(values[axis])));
        grid.SetPropertyHelpString(coordinates[axis], helps[axis]);
    }
    grid.SetPropertyReadOnly(item, true);
    grid.Expand(item);
}

void COvPoint3dGridProperty::SetPoint(const OvPoint3d& p)
{
    const float values[3] = {p.x, p.y, p.z};
    for (int axis = 0; axis < 3; ++axis)
        grid.SetPropertyValue(coordinates[axis], CoordinateText(values[axis]));
    item->RefreshChildren();
    grid.RefreshProperty(item);
}

CPropertiesWnd::CPropertiesWnd(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(280, 320))
{
    // Made at a real size: the description box is laid out from it at once.
    m_grid =
        new OvPropertyGridManager(this, 2, FromDIP(wxSize(280, 320)), wxPG_DESCRIPTION | wxPG_SPLITTER_AUTO_CENTER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_grid, 1, wxEXPAND);
    SetSizer(sizer);
    CreateProperties();
    Bind(wxEVT_SET_FOCUS, &CPropertiesWnd::OnSetFocus, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CPropertiesWnd::OnSysColourChanged, this);
}

CPropertiesWnd::~CPropertiesWnd()
{
    delete m_pBBoxMinItem;
    delete m_pBBoxMaxItem;
}

void CPropertiesWnd::ApplyListFont()
{
    m_grid->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
}

void CPropertiesWnd::CreateProperties()
{
    ApplyListFont();
    // Applied at the first resize: before it the manager has no width to lay out with.
    m_grid->SetDescBoxHeight(FromDIP(kDescriptionHeight), false);
    m_grid->AddPage();
    const OvBoundingBox empty;
    m_pBBoxMinItem = new COvPoint3dGridProperty(*m_grid, "BBox Min", "Bounding box min point.", empty.min);
    m_pBBoxMaxItem = new COvPoint3dGridProperty(*m_grid, "BBox Max", "Bounding box max point.", empty.max);

    wxPGProperty* stats = m_grid->Append(new wxPropertyCategory("Stats"));
    m_pFacetsItem = m_grid->AppendIn(stats, new wxIntProperty("Facets", wxPG_LABEL, 0));
    m_grid->SetPropertyHelpString(m_pFacetsItem, "Number of mesh facets");
    m_pVerticesItem = m_grid->AppendIn(stats, new wxIntProperty("Vertices", wxPG_LABEL, 0));
    m_grid->SetPropertyHelpString(m_pVerticesItem, "Number of unique mesh vertices");

    wxPGProperty* other = m_grid->Append(new wxPropertyCategory("Other"));
    m_pColorItem = m_grid->AppendIn(other, new wxColourProperty("Color", wxPG_LABEL, *wxBLACK));
    m_grid->SetPropertyHelpString(m_pColorItem, "Mesh color");

    for (wxPGProperty* item : {stats, m_pFacetsItem, m_pVerticesItem, other, m_pColorItem})
        m_grid->SetPropertyReadOnly(item, true);
}

void CPropertiesWnd::UpdateFromDocument(const CVelmoraDoc* doc)
{
    const OvSelectionFigures figures = SelectionFigures(doc);
    // The grid holds 32-bit integers, as the counts are shown.
    m_grid->SetPropertyValue(m_pFacetsItem, static_cast<long>(static_cast<int32_t>(figures.facets)));
    m_grid->SetPropertyValue(m_pVerticesItem, static_cast<long>(static_cast<int32_t>(figures.vertices)));
    m_pBBoxMinItem->SetPoint(figures.box.min);
    m_pBBoxMaxItem->SetPoint(figures.box.max);
    wxVariant colour;
    colour << wxColourPropertyValue(ToWxColour(figures.colour));
    m_grid->SetPropertyValue(m_pColorItem, colour);
    m_grid->ClearModifiedStatus();
}

int CPropertiesWnd::ContentHeight() const
{
    const wxPropertyGrid* grid = m_grid->GetGrid();
    int rows = 0;
    for (wxPropertyGridConstIterator it = grid->GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); it.Next())
        ++rows;
    return rows * grid->GetRowHeight() + FromDIP(kDescriptionHeight + kGridDecorationHeight);
}

wxString CPropertiesWnd::ValueText(const wxString& name) const
{
    const wxPGProperty* item = nullptr;
    if (name == "Facets")
        item = m_pFacetsItem;
    else if (name == "Vertices")
        item = m_pVerticesItem;
    else if (name == "Color")
        item = m_pColorItem;
    else if (name.StartsWith("BBox Min.") || name.StartsWith("BBox Max.")) {
        const COvPoint3dGridProperty* point = name.StartsWith("BBox Min.") ? m_pBBoxMinItem : m_pBBoxMaxItem;
        item = point->Coordinate(name.Last() - 'x');
    }
    return item ? item->GetValueAsString() : wxString();
}

void CPropertiesWnd::OnSetFocus(wxFocusEvent&)
{
    m_grid->SetFocus();
}

void CPropertiesWnd::OnSysColourChanged(wxSysColourChangedEvent& event)
{
    ApplyListFont();
    event.Skip();
}
