// SPDX-License-Identifier: MIT
// The viewer's pictures: ribbon button images, pane and tree icons and the
// program icon, drawn as vector shapes so that they stay sharp at any size.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/icon.h>

class wxImageList;

// The image of a command at size x size pixels (16 or 32 on the ribbon).
wxBitmap CommandBitmap(int commandId, int size);
// The tree's list: image 1 is the whole model, image 3 a group.
std::unique_ptr<wxImageList> CreateGroupImages();
// The program icon at the given size.
wxIcon ProgramIcon(int size);
// Small icons of the two panes.
wxBitmap GroupsPaneIcon();
wxBitmap PropertiesPaneIcon();
