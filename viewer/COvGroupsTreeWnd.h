// SPDX-License-Identifier: MIT
// The Groups pane: a bold root for the whole model and one child per group.
// Selecting an item selects it in the document through the main frame; the
// Delete key removes a group after a question.
#pragma once

#include <wx/panel.h>
#include <wx/treectrl.h>

class CVelmoraDoc;
class wxImageList;

class COvGroupsTreeWnd : public wxPanel
{
public:
    explicit COvGroupsTreeWnd(wxWindow* parent);

    // Fills the tree from the document (or "Untitled" alone without one) and
    // selects the item of the document's selection, which the frame then writes
    // back into the document.
    void Rebuild(CVelmoraDoc* doc);
    // The selected item's text; empty when nothing is selected.
    wxString GetSelectedText() const;

    wxTreeCtrl& Tree() { return m_wndGroupsTree; }
    CVelmoraDoc* Document() const { return m_pDocument; }

private:
    void OnSelChanged(wxTreeEvent& event);
    void OnTreeKeyDown(wxTreeEvent& event);
    void OnSetFocus(wxFocusEvent& event);

    wxTreeCtrl m_wndGroupsTree;
    CVelmoraDoc* m_pDocument = nullptr;
};
