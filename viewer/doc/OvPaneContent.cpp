// SPDX-License-Identifier: MIT
#include "OvPaneContent.h"

#include <cstdio>

#include "CVelmoraDoc.h"

// The loop does not stop at a match, so when two groups share the selected name the later one is
// selected; while the whole model is selected no child is.
OvGroupsTreeContent GroupsTreeContent(const CVelmoraDoc* doc)
{
    OvGroupsTreeContent content;
    content.rootText = "Untitled";
    if (!doc)
        return content;
    content.rootText = doc->m_model.Name();
    content.children = doc->m_model.GroupNames();
    for (size_t i = 0; i < content.children.size(); ++i)
        if (!doc->m_bWholeModel && doc->GetSelectedGroupName() == content.children[i])
            content.selectedChild = static_cast<int>(i);
    return content;
}

// A group that GroupMesh does not find leaves the counts at zero and the box at its default, but
// the colour is still GroupColour's answer.
OvSelectionFigures SelectionFigures(const CVelmoraDoc* doc)
{
    OvSelectionFigures figures;
    if (!doc)
        return figures;
    const OvMeshModel& model = doc->m_model;
    const IOvMesh3d* mesh = nullptr;
    if (doc->m_bWholeModel) {
        figures.colour = model.colour;
        mesh = &model.mesh;
    } else {
        const std::string name = doc->GetSelectedGroupName();
        figures.colour = model.GroupColour(name);
        mesh = model.GroupMesh(name);
    }
    if (mesh) {
        figures.facets = mesh->FacetCount();
        figures.vertices = mesh->VertexCount();
        figures.box = mesh->BoundingBox();
    }
    return figures;
}

// Three significant digits: 0.5 gives "0.5" and 1234.5 gives "1.23e+03".
std::string FormatCoordinate(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3g", static_cast<double>(value));
    return text;
}

std::string DeleteGroupQuestion(const std::string& name)
{
    return "Do you really want to delete '" + name + "' group?";
}
