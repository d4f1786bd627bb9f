// SPDX-License-Identifier: MIT
// A pop-up menu of the program's commands. The toolkit takes menu item ids
// below 0x7FFF only, and most command ids are above it, so each item gets a
// small id of its own and the menu keeps the command it stands for.
#pragma once

#include <memory>
#include <vector>

#include <wx/menu.h>
#include <wx/window.h>

class OvCommandMenu
{
public:
    OvCommandMenu() : root(std::make_unique<wxMenu>()) {}

    wxMenu& Root() { return *root; }
    const wxMenu& Root() const { return *root; }

    // Appends the command to menu (the root or one of its submenus).
    wxMenuItem* Append(wxMenu& menu, int command, const wxString& label, const wxString& help = wxString(),
                       bool checkable = false)
    {
        commands.push_back(command);
        return menu.Append(kFirstItem + static_cast<int>(commands.size()) - 1, label, help,
                           checkable ? wxITEM_CHECK : wxITEM_NORMAL);
    }

    // The command of an item id; wxID_NONE for an id that is not one of the menu's.
    int CommandOf(int itemId) const
    {
        const int index = itemId - kFirstItem;
        return index >= 0 && index < static_cast<int>(commands.size()) ? commands[size_t(index)] : wxID_NONE;
    }

    // Enables and checks each item as the commands' update handlers seen from
    // window say.
    void Update(wxWindow& window)
    {
        for (size_t i = 0; i < commands.size(); ++i) {
            wxMenuItem* item = root->FindItem(kFirstItem + static_cast<int>(i));
            wxUpdateUIEvent event(commands[i]);
            event.SetEventObject(&window);
            if (!item || !window.ProcessWindowEvent(event))
                continue;
            if (event.GetSetEnabled())
                item->Enable(event.GetEnabled());
            if (event.GetSetChecked() && item->IsCheckable())
                item->Check(event.GetChecked());
        }
    }

    // Shows the menu at the window's point and runs the command chosen, as a
    // menu event sent to the window.
    void PopUp(wxWindow& window, const wxPoint& where)
    {
        Update(window);
        const int chosen = CommandOf(window.GetPopupMenuSelectionFromUser(*root, where));
        if (chosen == wxID_NONE)
            return;
        wxCommandEvent command(wxEVT_MENU, chosen);
        command.SetEventObject(&window);
        window.ProcessWindowEvent(command);
    }

private:
    static constexpr int kFirstItem = 1000;
    std::unique_ptr<wxMenu> root;
    std::vector<int> commands;
};
