// SPDX-License-Identifier: MIT
// Command identifiers of the viewer. The standard file and application commands
// keep the numbers the program has always used for them. The view's own
// commands (render modes, standard views, its two switches) are in
// OvViewCommands.h beside the view.
#pragma once

enum OvCommandId : int
{
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_LAST = 57631,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,

    ID_VIEW_PROPERTIES_PANE = 317,
    ID_VIEW_GROUPS_PANE = 318,
    ID_EDIT_MERGE_SHELLS = 319,
    ID_EDIT_SPLIT_SHELLS = 320,
    ID_EDIT_FILL_HOLES = 321,

    ID_EDIT_INVERT_FACETS = 32778,
    ID_EDIT_UNIFY_NORMALS = 32779,
    ID_VIEW_PROPERTIES = 32788,
};

// Pane identifiers.
inline constexpr int kPropertiesPaneId = 317;
inline constexpr int kGroupsPaneId = 318;
