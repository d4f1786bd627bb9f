// SPDX-License-Identifier: MIT
// The repair commands on the benchmark torus (2,000,000 triangles): Unify
// Normals with 1% of the facets inverted (in the whole mesh, and in one group
// over all of it that reads its facets in the mesh or holds copies), Split
// Shells, Fillup Holes with 1,000 triangles removed and with 100,000 boundary
// edges in one shell, plus the topology, edge index and shells that the
// writers build. Every case runs in a child process of its own, so that its
// memory figures are its own: the mesh's resident memory, and the peak
// resident memory the operation adds on top of it. Prints figures; asserts
// nothing.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "OvBenchTorus.h"
#include "OvBenchUtil.h"
#include "OvMeshModel.h"
#include "OvMeshShells.h"
#include "OvMeshTopology.h"

namespace {

// Loads the torus into model.mesh without the triangles for which skip(i) holds.
void LoadTorus(OvMeshModel& model, const std::function<bool(size_t)>& skip)
{
    const std::vector<OvTriangle3d> triangles = BenchTorusTriangles();
    model.mesh.Reserve(1000 * 1000, triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        if (!skip(i))
            model.mesh.AddTriangle(triangles[i]);
}

// Inverts 1% of the torus's facets (20,000 picks) in the mesh's own array.
void InvertSome(OvMeshModel& model)
{
    std::mt19937_64 pick(2);
    std::uniform_int_distribution<size_t> facet(0, model.mesh.FacetCount() - 1);
    for (int i = 0; i < 20000; ++i) {
        const size_t picked = facet(pick);
        OvFacet f = model.mesh.Facets().At(picked);
        std::swap(f.v[1], f.v[2]);
        model.mesh.Reorient(picked, f);
    }
}

// One group "torus" over every facet, which reads its facets in the mesh,
// with 1% of them inverted there; then, asked for copies, the group takes them.
void AddInvertedTorusGroup(OvMeshModel& model, bool copies)
{
    OvSubmesh3d& group = *model.Group("torus");
    for (size_t f = 0; f < model.mesh.FacetCount(); ++f)
        group.AddParentFacet(f);
    InvertSome(model);
    if (copies)
        (void)group.Facet(0);
}

struct Case
{
    const char* name;
    std::function<bool(size_t)> skip; // triangles left out of the torus
    std::function<void(OvMeshModel&)> prepare; // untimed
    std::function<std::string(OvMeshModel&)> run;
};

void RunCase(const Case& c)
{
    const double base = BenchResidentMegabytes();
    OvMeshModel model;
    LoadTorus(model, c.skip);
    const double meshMemory = BenchResidentMegabytes() - base;
    c.prepare(model);
    const double before = BenchResidentMegabytes();
    BenchResetPeak();
    std::string result;
    const double seconds = BenchSeconds([&] { result = c.run(model); });
    const double added = BenchStatusMegabytes("VmHWM") - before;
    std::printf("%-44s %7.3f s  mesh %6.1f MB  peak added %6.1f MB (%.2f x mesh)  %s\n", c.name, seconds, meshMemory,
                added, added / meshMemory, result.c_str());
    std::fflush(stdout);
}

} // namespace

int main()
{
    std::printf("Benchmark torus: 1000 x 1000 vertices, 2,000,000 triangles\n");
    const auto none = [](size_t) { return false; };
    const auto nothing = [](OvMeshModel&) {};

    std::vector<size_t> removed(2000000);
    for (size_t i = 0; i < removed.size(); ++i)
        removed[i] = i;
    std::mt19937_64 rng(1);
    std::shuffle(removed.begin(), removed.end(), rng);
    removed.resize(1000);
    std::sort(removed.begin(), removed.end());

    const Case cases[] = {
        {"Unify Normals, 1% of facets inverted", none, [](OvMeshModel& model) { InvertSome(model); },
         [](OvMeshModel& model) { return std::to_string(model.UnifyAllNormals()) + " facets flipped"; }},
        {"Unify Normals of a group reading the mesh", none,
         [](OvMeshModel& model) { AddInvertedTorusGroup(model, false); },
         [](OvMeshModel& model) { return std::to_string(model.UnifyNormals("torus")) + " facets flipped"; }},
        {"Unify Normals of a group holding copies", none,
         [](OvMeshModel& model) { AddInvertedTorusGroup(model, true); },
         [](OvMeshModel& model) { return std::to_string(model.UnifyNormals("torus")) + " facets flipped"; }},
        {"Split Shells", none, nothing,
         [](OvMeshModel& model) {
             model.SplitShells();
             return std::to_string(model.groups.size()) + " shell(s)";
         }},
        {"Fillup Holes, 1,000 triangles removed",
         [&](size_t i) { return std::binary_search(removed.begin(), removed.end(), i); }, nothing,
         [](OvMeshModel& model) { return std::to_string(model.FillAllHoles()) + " hole(s) filled"; }},
        {"Fillup Holes, 100,002 boundary edges",
         // The first triangle of every 30th grid cell: 33,334 separate holes.
         [](size_t i) { return i % 60 == 0; }, nothing,
         [](OvMeshModel& model) { return std::to_string(model.FillAllHoles()) + " hole(s) filled"; }},
        {"Topology + edge index + shells (writers)", none, nothing,
         [](OvMeshModel& model) {
             const OvMeshTopology topology(model.mesh);
             const OvEdgeFacetIndex index(topology);
             const OvMeshShells shells(index, OvNoIndex, OvNoIndex);
             return std::to_string(topology.edges.count) + " edges, " + std::to_string(shells.ShellCount()) +
                 " shell(s)";
         }},
    };
    std::fflush(stdout);
    for (const Case& c : cases) {
        const pid_t child = fork();
        if (child == 0) {
            RunCase(c);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}
