// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "OvCodePage.h"
#include "OvMesh3d.h"
#include "OvSubmesh3d.h"

// Orders group names ascending, ignoring the case of ASCII letters (names that
// differ only in case denote one group).
struct OvNameLessNoCase
{
    bool operator()(const std::string& a, const std::string& b) const;
};

// Colours are 0x00BBGGRR (red in the lowest byte).
using OvColour = uint32_t;
inline constexpr OvColour kOvWhite = 0xFFFFFF;

struct OvMeshGroup
{
    OvSubmesh3d submesh;
    OvColour colour = kOvWhite;
};

// What a document holds: one whole mesh and any number of named, coloured groups
// over it. Groups point at the embedded mesh, so a model is never copied or moved.
class OvMeshModel
{
public:
    OvSubmesh3d* currentGroup = nullptr;
    std::map<std::string, OvMeshGroup, OvNameLessNoCase> groups;
    OvMesh3d mesh;
    OvColour colour = kOvWhite;
    std::string modelName;

    OvMeshModel();
    OvMeshModel(const OvMeshModel&) = delete;
    OvMeshModel& operator=(const OvMeshModel&) = delete;

    // Empties the model in place: mesh cleared (chunk storage kept), groups removed,
    // no current group, colour white, name "Untitled".
    void Reset();
    // Exchanges the whole content with another model; each model's groups then
    // refer to that model's own mesh.
    void Swap(OvMeshModel& other);
    // Every group name in map order.
    std::vector<std::string> GroupNames() const;
    // Get-or-create: the group's submesh, a new empty white group when there is none.
    OvSubmesh3d* Group(const std::string& name);
    // The group's submesh, or null; never creates a group.
    OvSubmesh3d* GroupMesh(const std::string& name);
    const OvSubmesh3d* GroupMesh(const std::string& name) const;
    // The group's colour, or the model's colour when there is no such group.
    OvColour GroupColour(const std::string& name) const;
    void SetGroupColour(const std::string& name, OvColour groupColour);
    std::string Name() const { return modelName; }

    // Edit operations (OvMeshModelEdit.cpp). A named group is looked up ignoring
    // case and never created; an unknown name changes nothing and counts 0.
    // A facet has one orientation: an orientation edit of a group's facets
    // changes the whole mesh's facets they stand for, and every other group
    // holding one of those facets follows (the latest edit of a facet wins).
    // Hole filling adds to the group and the whole mesh.

    // Swaps the second and third corner of every facet of the group.
    void InvertFacets(const std::string& name);
    // Every facet that a group holds inverted once (also one that several
    // groups hold), or, without groups, every facet of the whole mesh.
    void InvertAllFacets();
    // Orients every shell of the group consistently; returns the facets flipped.
    size_t UnifyNormals(const std::string& name);
    // UnifyNormals of every group in name order (each group sees the
    // orientations the groups before it left), summed; without groups, the
    // whole mesh's own facets are oriented.
    size_t UnifyAllNormals();
    // Makes the group current and closes its triangular holes; returns the
    // triangles added (to the whole mesh and the group).
    size_t FillHoles(const std::string& name);
    // FillHoles of every group in name order, summed (the last group filled stays
    // current); without groups, the whole mesh's holes are closed into it.
    size_t FillAllHoles();
    // Removes the group and, from the whole mesh, those of its facets that no
    // remaining group holds (a facet may sit in several groups), then the
    // vertices that only those facets used. The remaining groups keep their
    // facets under the mesh's new numbering. False when no group has the name.
    bool DeleteGroup(const std::string& name);
    // Replaces all groups by one group per shell of the whole mesh, named
    // "<model name>.001" onwards, in the model's colour; the mesh is unchanged.
    void SplitShells();
};
