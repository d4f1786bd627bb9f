// SPDX-License-Identifier: MIT
// The Properties pane: a read-only grid with the bounding box, the facet and
// vertex counts and the colour of the current selection.
#pragma once

#include <wx/panel.h>

#include "OvMeshTypes.h"

class CVelmoraDoc;
class wxPGProperty;
class wxPropertyGridManager;

// A point shown as a parent item whose value lists its "x", "y" and "z" items.
class COvPoint3dGridProperty
{
public:
    COvPoint3dGridProperty(wxPropertyGridManager& gridManager, const wxString& label, const wxString& help,
                           const OvPoint3d& p);
    void SetPoint(const OvPoint3d& p);
    wxPGProperty* Item() const { return item; }
    wxPGProperty* Coordinate(int axis) const { return coordinates[axis]; }

private:
    wxPropertyGridManager& grid;
    wxPGProperty* item = nullptr;
    wxPGProperty* coordinates[3] = {nullptr, nullptr, nullptr};
};

class CPropertiesWnd : public wxPanel
{
public:
    explicit CPropertiesWnd(wxWindow* parent);
    ~CPropertiesWnd() override;

    // Shows the figures of the document's selection (zeros and black without one).
    void UpdateFromDocument(const CVelmoraDoc* doc);

    // The height that shows every row and the description box without scrolling.
    int ContentHeight() const;

    // The shown texts, for checks: "Facets", "Vertices", "BBox Min.x" ... "Color".
    wxString ValueText(const wxString& name) const;

private:
    void CreateProperties();
    void ApplyListFont();
    void OnSetFocus(wxFocusEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    wxPropertyGridManager* m_grid = nullptr;
    wxPGProperty* m_pFacetsItem = nullptr;
    wxPGProperty* m_pVerticesItem = nullptr;
    COvPoint3dGridProperty* m_pBBoxMinItem = nullptr;
    COvPoint3dGridProperty* m_pBBoxMaxItem = nullptr;
    wxPGProperty* m_pColorItem = nullptr;
};
