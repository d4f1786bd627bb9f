// SPDX-License-Identifier: MIT
// A ribbon button bar that remembers how each of its buttons shows: whether it
// is a toggle button, drawn pressed while its command is checked, and whether
// it is enabled. The ribbon sets both from the commands' update handlers.
#pragma once

#include <map>
#include <set>

#include <wx/ribbon/buttonbar.h>

class OvRibbonButtonBar : public wxRibbonButtonBar
{
public:
    explicit OvRibbonButtonBar(wxWindow* parent) : wxRibbonButtonBar(parent) {}

    using wxRibbonButtonBar::InsertButton;

    wxRibbonButtonBarButtonBase* InsertButton(size_t pos, int id, const wxString& label, const wxBitmap& bitmap,
                                              const wxBitmap& bitmapSmall, const wxBitmap& bitmapDisabled,
                                              const wxBitmap& bitmapSmallDisabled, wxRibbonButtonKind kind,
                                              const wxString& help) override
    {
        kinds[id] = kind;
        return wxRibbonButtonBar::InsertButton(pos, id, label, bitmap, bitmapSmall, bitmapDisabled, bitmapSmallDisabled,
                                               kind, help);
    }
    void ToggleButton(int id, bool checked) override
    {
        wxRibbonButtonBar::ToggleButton(id, checked);
        Mark(toggled, id, checked);
    }
    void EnableButton(int id, bool enable) override
    {
        wxRibbonButtonBar::EnableButton(id, enable);
        Mark(disabled, id, !enable);
    }

    bool IsToggleButton(int id) const
    {
        const auto kind = kinds.find(id);
        return kind != kinds.end() && kind->second == wxRIBBON_BUTTON_TOGGLE;
    }
    // Drawn pressed: a toggle button whose command is checked.
    bool ShowsChecked(int id) const { return IsToggleButton(id) && toggled.count(id) != 0; }
    bool ShowsEnabled(int id) const { return kinds.count(id) != 0 && disabled.count(id) == 0; }

private:
    // Puts the id into the set, or takes it out.
    static void Mark(std::set<int>& ids, int id, bool member)
    {
        if (member)
            ids.insert(id);
        else
            ids.erase(id);
    }

    std::map<int, wxRibbonButtonKind> kinds;
    std::set<int> toggled;
    std::set<int> disabled;
};
