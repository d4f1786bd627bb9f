// SPDX-License-Identifier: MIT
// The Groups pane: a bold root for the whole model and one child per group.
// A change of selection is passed to the handler its owner sets (the main
// frame writes it into the document); the Delete key removes a group after a
// question.
#pragma once

#include <functional>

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
    // Called whenever the selected item changes, by the user or by Rebuild.
    void SetSelectionChangedHandler(std::function<void()> handler);

    wxTreeCtrl& Tree() { return m_wndGroupsTree; }
    CVelmoraDoc* Document() const { return m_pDocument; }

private:
    void OnSelChanged(wxTreeEvent& event);
    void OnTreeKeyDown(wxTreeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void NotifySelectionChanged();

    wxTreeCtrl m_wndGroupsTree;
    CVelmoraDoc* m_pDocument = nullptr;
    std::function<void()> m_onSelectionChanged;
};
