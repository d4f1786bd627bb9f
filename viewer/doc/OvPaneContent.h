// SPDX-License-Identifier: MIT
// What the Groups and Properties panes show for a document, worked out without
// any window so that it can be tested on its own.
#pragma once

#include <string>
#include <vector>

#include "OvMeshModel.h"

class CVelmoraDoc;

// The Groups tree: a root for the whole model and one child per group in the
// model's order, and the item a rebuild selects (-1 = the root).
struct OvGroupsTreeContent
{
    std::string rootText;
    std::vector<std::string> children;
    int selectedChild = -1;
};

// Without a document the root reads "Untitled". The selected group is found
// again only by its exact name.
OvGroupsTreeContent GroupsTreeContent(const CVelmoraDoc* doc);

// The figures of the Properties pane for the selection of a document.
struct OvSelectionFigures
{
    size_t facets = 0;
    size_t vertices = 0;
    OvBoundingBox box;
    OvColour colour = 0x000000;
};

// The whole model when it is selected, else the selected group (zeros, the
// empty box and the model colour when it names no group); zeros, the empty box
// and black without a document.
OvSelectionFigures SelectionFigures(const CVelmoraDoc* doc);

// A coordinate as the Properties pane shows it: "%.3g".
std::string FormatCoordinate(float value);

// "Do you really want to delete '<name>' group?"
std::string DeleteGroupQuestion(const std::string& name);
