// SPDX-License-Identifier: MIT
// The model's edit commands: the repairs run the orientation, hole-filling and
// shell algorithms on one group or on the whole model; deleting a group takes
// its facets out of the whole mesh too.
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "OvMeshHoleFiller.h"
#include "OvMeshModel.h"
#include "OvMeshTopology.h"
#include "OvShellDivision.h"

namespace {

OvFacet Inverted(OvFacet facet)
{
    std::swap(facet.v[1], facet.v[2]);
    return facet;
}

// The parent facet that a group's local facet stands for, corner by corner.
OvFacet ParentCorners(const OvSubmesh3d& group, const OvFacet& local)
{
    return OvFacet::Of(group.ParentVertex(local.v[0]), group.ParentVertex(local.v[1]), group.ParentVertex(local.v[2]));
}

// Orientation edits of a model with groups. A facet has one orientation: a
// facet the edit turns is turned in the whole mesh, where the groups that read
// their facets in the mesh see it at once, and every copy of it that a group
// holds follows, so that the latest edit of a facet is its orientation in the
// mesh and in every group. Only a facet held more than once (by two groups,
// or twice by one) has copies beside the one edited; they are listed once,
// when the edit starts.
class OrientationEdit
{
public:
    explicit OrientationEdit(OvMeshModel& edited) : model(edited), holders(edited.mesh.FacetCount(), 0)
    {
        bool anyTwice = false;
        ForEachHeldFacet([&](OvSubmesh3d&, size_t, size_t parentFacet) {
            uint8_t& count = holders[parentFacet];
            if (count < 2)
                ++count;
            anyTwice = anyTwice || count == 2;
        });
        if (!anyTwice)
            return;
        inverted.assign(holders.size(), false);
        ForEachHeldFacet([&](OvSubmesh3d& group, size_t i, size_t parentFacet) {
            if (holders[parentFacet] == 2 && !group.SharesParentFacets())
                copies.push_back({parentFacet, &group, i});
        });
        std::sort(copies.begin(), copies.end(),
                  [](const Copy& a, const Copy& b) { return a.parentFacet < b.parentFacet; });
    }

    // Inverts local facet i of the group, the mesh facet it stands for and
    // every other copy of that facet.
    void InvertGroupFacet(OvSubmesh3d& group, size_t i)
    {
        if (group.SharesParentFacets()) {
            // Local facet i is the mesh's facet i, read there.
            model.mesh.Reorient(i, Inverted(std::as_const(model.mesh).Facet(i)));
            FollowCopies(i);
            return;
        }
        OvFacet& local = group.Facet(i);
        std::swap(local.v[1], local.v[2]);
        const size_t parentFacet = group.ParentFacet(i);
        model.mesh.Reorient(parentFacet, ParentCorners(group, local));
        FollowCopies(parentFacet);
    }

    // InvertGroupFacet, unless this edit has inverted the facet already
    // through another copy: a group inverted, or every group, shows each of
    // its facets inverted once.
    void InvertOnce(OvSubmesh3d& group, size_t i)
    {
        const size_t parentFacet = group.ParentFacet(i);
        if (holders[parentFacet] == 2) {
            if (inverted[parentFacet])
                return;
            inverted[parentFacet] = true;
        }
        InvertGroupFacet(group, i);
    }

private:
    struct Copy
    {
        size_t parentFacet;
        OvSubmesh3d* group;
        size_t local;
    };

    template <typename Visit> void ForEachHeldFacet(Visit&& visit)
    {
        for (auto& [name, entry] : model.groups) {
            OvSubmesh3d& group = entry.submesh;
            for (size_t i = 0; i < group.FacetCount(); ++i)
                visit(group, i, group.ParentFacet(i));
        }
    }

    void FollowCopies(size_t parentFacet)
    {
        if (holders[parentFacet] < 2)
            return;
        const OvFacet& parent = std::as_const(model.mesh).Facet(parentFacet);
        const auto first = std::lower_bound(copies.begin(), copies.end(), parentFacet,
                                            [](const Copy& c, size_t f) { return c.parentFacet < f; });
        for (auto copy = first; copy != copies.end() && copy->parentFacet == parentFacet; ++copy)
            Follow(*copy->group, copy->local, parent);
    }

    // Gives local facet i the orientation of its parent facet: the local
    // corners taken in the order in which the parent has their vertices.
    static void Follow(OvSubmesh3d& group, size_t i, const OvFacet& parent)
    {
        const OvFacet local = std::as_const(group).Facet(i);
        const OvFacet corners = ParentCorners(group, local);
        if (corners == parent)
            return;
        OvFacet followed = local;
        for (int k = 0; k < 3; ++k)
            for (int m = 0; m < 3; ++m)
                if (corners.v[m] == parent.v[k])
                    followed.v[k] = local.v[m];
        group.Facet(i) = followed;
    }

    OvMeshModel& model;
    std::vector<uint8_t> holders; // per mesh facet: held by no group, once, or more often
    std::vector<Copy> copies; // of the facets held more often, in groups that hold copies
    std::vector<bool> inverted; // by InvertOnce, of the facets held more often
};

void FlipGroupFacet(void* context, size_t i);

// Unify Normals of one group through an orientation edit.
struct GroupUnify
{
    OrientationEdit* edit;
    OvSubmesh3d* group;

    size_t Run() { return UnifyShellNormals(*group, {FlipGroupFacet, this}); }
};

void FlipGroupFacet(void* context, size_t i)
{
    const auto* unify = static_cast<GroupUnify*>(context);
    unify->edit->InvertGroupFacet(*unify->group, i);
}

// "%s.%03i" of the model name and the shell's number counted from 1.
std::string ShellGroupName(const std::string& modelName, size_t shell)
{
    char number[32];
    std::snprintf(number, sizeof number, ".%03zu", shell + 1);
    return modelName + number;
}

} // namespace

void OvMeshModel::InvertFacets(const std::string& name)
{
    OvSubmesh3d* group = GroupMesh(name);
    if (!group)
        return;
    OrientationEdit edit(*this);
    for (size_t i = 0; i < group->FacetCount(); ++i)
        edit.InvertOnce(*group, i);
}

void OvMeshModel::InvertAllFacets()
{
    if (groups.empty()) {
        for (size_t f = 0; f < mesh.FacetCount(); ++f)
            FlipMeshFacet(&mesh, f);
        return;
    }
    OrientationEdit edit(*this);
    for (auto& [name, group] : groups)
        for (size_t i = 0; i < group.submesh.FacetCount(); ++i)
            edit.InvertOnce(group.submesh, i);
}

size_t OvMeshModel::UnifyNormals(const std::string& name)
{
    OvSubmesh3d* group = GroupMesh(name);
    if (!group)
        return 0;
    OrientationEdit edit(*this);
    return GroupUnify {&edit, group}.Run();
}

size_t OvMeshModel::UnifyAllNormals()
{
    if (groups.empty())
        return UnifyShellNormals(mesh, {FlipMeshFacet, &mesh});
    // Group by group, each seeing the orientations the groups before it left.
    OrientationEdit edit(*this);
    size_t total = 0;
    for (auto& [name, group] : groups)
        total += GroupUnify {&edit, &group.submesh}.Run();
    return total;
}

size_t OvMeshModel::FillHoles(const std::string& name)
{
    OvSubmesh3d* group = GroupMesh(name);
    if (!group)
        return 0;
    currentGroup = group;
    return FillGroupHoles(*group, *this);
}

size_t OvMeshModel::FillAllHoles()
{
    if (groups.empty())
        return FillMeshHoles(mesh, mesh);
    size_t total = 0;
    for (auto& [name, group] : groups) {
        currentGroup = &group.submesh;
        total += FillGroupHoles(group.submesh, *this);
    }
    return total;
}

bool OvMeshModel::DeleteGroup(const std::string& name)
{
    const auto found = groups.find(name);
    if (found == groups.end())
        return false;
    const OvSubmesh3d& deleted = found->second.submesh;
    if (currentGroup == &deleted)
        currentGroup = nullptr;
    std::vector<bool> doomed(mesh.FacetCount(), false);
    for (size_t i = 0; i < deleted.FacetCount(); ++i)
        doomed[deleted.ParentFacet(i)] = true;
    groups.erase(found);
    for (const auto& [groupName, group] : groups)
        for (size_t i = 0; i < group.submesh.FacetCount(); ++i)
            doomed[group.submesh.ParentFacet(i)] = false;
    if (std::find(doomed.begin(), doomed.end(), true) == doomed.end())
        return true;
    const OvMeshRenumbering renumbering = mesh.RemoveFacets(doomed);
    for (auto& [groupName, group] : groups)
        group.submesh.Renumber(renumbering);
    return true;
}

void OvMeshModel::SplitShells()
{
    groups.clear();
    currentGroup = nullptr;
    WithShellLayout(mesh, [&](auto& layout) {
        // Each group receives its shell's facets in the shell's order, which
        // gives it the shell's local numbering.
        for (size_t s = 0; s < layout.ShellCount(); ++s) {
            const std::string name = ShellGroupName(modelName, s);
            OvSubmesh3d& group = *Group(name);
            SetGroupColour(name, colour);
            const size_t size = layout.ShellSize(s);
            const auto* facets = layout.ShellFacets(s);
            group.Reserve(size);
            for (size_t j = 0; j < size; ++j)
                group.AddParentFacet(facets[j]);
        }
    });
}
