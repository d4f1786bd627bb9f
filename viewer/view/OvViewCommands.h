// SPDX-License-Identifier: MIT
// Command ids of the view: render modes, standard views and the two switches.
#pragma once

enum OvViewCommandId
{
    ID_RENDER_BOUNDING_BOX = 32771,
    ID_RENDER_POINTS = 32772,
    ID_RENDER_WIREFRAME = 32773,
    ID_RENDER_HIDDEN_LINES = 32774,
    ID_RENDER_FLAT_LINES = 32775,
    ID_RENDER_FLAT = 32776,
    ID_VIEW_TOP = 32780,
    ID_VIEW_BOTTOM = 32781,
    ID_VIEW_LEFT = 32782,
    ID_VIEW_RIGHT = 32783,
    ID_VIEW_FRONT = 32784,
    ID_VIEW_BACK = 32785,
    ID_VIEW_PERSPECTIVE = 32786,
    ID_RENDER_BACKFACE_CULLING = 32787,
    ID_RENDER_COMPASS_ICON = 32789,
};

// The first and last id the view handles (not every id between is used).
inline constexpr int kOvViewFirstCommand = ID_RENDER_BOUNDING_BOX;
inline constexpr int kOvViewLastCommand = ID_RENDER_COMPASS_ICON;
