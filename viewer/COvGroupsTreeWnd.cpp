// SPDX-License-Identifier: MIT
#include "COvGroupsTreeWnd.h"

#include <utility>

#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "CVelmoraDoc.h"
#include "OvPaneContent.h"
#include "OvViewerImages.h"

namespace {

// Images of the tree's list: the whole model and a group.
constexpr int kModelImage = 1;
constexpr int kGroupImage = 3;

} // namespace

COvGroupsTreeWnd::COvGroupsTreeWnd(wxWindow* parent)
    : wxPanel(parent, wxID_ANY),
      m_wndGroupsTree(this, 2, wxDefaultPosition, wxDefaultSize,
                      wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_THEME)
{
    m_wndGroupsTree.AssignImageList(CreateGroupImages().release());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The tree sits one pixel inside the pane, framed by its own theme border.
    sizer->Add(&m_wndGroupsTree, 1, wxEXPAND | wxALL, 1);
    SetSizer(sizer);
    m_wndGroupsTree.Bind(wxEVT_TREE_SEL_CHANGED, &COvGroupsTreeWnd::OnSelChanged, this);
    m_wndGroupsTree.Bind(wxEVT_TREE_KEY_DOWN, &COvGroupsTreeWnd::OnTreeKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &COvGroupsTreeWnd::OnSetFocus, this);
}

void COvGroupsTreeWnd::Rebuild(CVelmoraDoc* doc)
{
    // Read before the tree is emptied: emptying it may report a selection change.
    const OvGroupsTreeContent content = GroupsTreeContent(doc);
    m_wndGroupsTree.DeleteAllItems();
    m_pDocument = doc;
    const wxTreeItemId root = m_wndGroupsTree.AddRoot(wxString::FromUTF8(content.rootText), kModelImage, kModelImage);
    m_wndGroupsTree.SetItemBold(root, true);
    wxTreeItemId toSelect = root;
    for (size_t i = 0; i < content.children.size(); ++i) {
        const wxTreeItemId child =
            m_wndGroupsTree.AppendItem(root, wxString::FromUTF8(content.children[i]), kGroupImage, kGroupImage);
        if (static_cast<int>(i) == content.selectedChild)
            toSelect = child;
    }
    m_wndGroupsTree.Expand(root);
    // A new root comes selected; clearing that first makes the selection below
    // always a change, so the frame always hears of it.
    m_wndGroupsTree.Unselect();
    m_wndGroupsTree.SelectItem(toSelect);
}

wxString COvGroupsTreeWnd::GetSelectedText() const
{
    const wxTreeItemId selected = m_wndGroupsTree.GetSelection();
    return selected.IsOk() ? m_wndGroupsTree.GetItemText(selected) : wxString();
}

void COvGroupsTreeWnd::SetSelectionChangedHandler(std::function<void()> handler)
{
    m_onSelectionChanged = std::move(handler);
}

void COvGroupsTreeWnd::NotifySelectionChanged()
{
    if (m_onSelectionChanged)
        m_onSelectionChanged();
}

void COvGroupsTreeWnd::OnSelChanged(wxTreeEvent&)
{
    NotifySelectionChanged();
}

void COvGroupsTreeWnd::OnTreeKeyDown(wxTreeEvent& event)
{
    if (event.GetKeyCode() != WXK_DELETE) {
        event.Skip();
        return;
    }
    const wxString text = GetSelectedText();
    const wxTreeItemId selected = m_wndGroupsTree.GetSelection();
    const wxTreeItemId root = m_wndGroupsTree.GetRootItem();
    if (!selected.IsOk() || selected == root || text.empty())
        return;
    const int answer = wxMessageBox(wxString::FromUTF8(DeleteGroupQuestion(text.utf8_string())), "Velmora",
                                    wxYES_NO | wxICON_QUESTION, wxGetTopLevelParent(this));
    if (answer != wxYES)
        return;
    m_wndGroupsTree.SelectItem(root);
    NotifySelectionChanged();
    m_wndGroupsTree.Delete(selected);
    if (m_pDocument)
        m_pDocument->DeleteGroup(text.utf8_string());
}

void COvGroupsTreeWnd::OnSetFocus(wxFocusEvent&)
{
    m_wndGroupsTree.SetFocus();
}
