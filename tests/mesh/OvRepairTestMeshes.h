// SPDX-License-Identifier: MIT
// Small meshes for the repair tests: indexed point/facet lists turned into an
// OvMesh3d, closed tori, Möbius strips, non-manifold soups, and the random
// variations (shuffled facet order, inverted and removed facets) the
// differential tests feed to both implementations.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "OvMesh3d.h"

struct OvTestMesh
{
    std::vector<OvPoint3d> points;
    std::vector<OvFacet> facets;

    // Appends other with its vertices renumbered after this mesh's.
    void Append(const OvTestMesh& other)
    {
        const size_t base = points.size();
        points.insert(points.end(), other.points.begin(), other.points.end());
        for (OvFacet f : other.facets) {
            for (size_t& v : f.v)
                v += base;
            facets.push_back(f);
        }
    }

    void Translate(float dx, float dy, float dz)
    {
        for (OvPoint3d& p : points)
            p = {p.x + dx, p.y + dy, p.z + dz};
    }

    // Fills an empty mesh; points must be pairwise distinct beyond the weld
    // tolerance, so vertex i is points[i].
    void Build(OvMesh3d& mesh) const
    {
        for (const OvPoint3d& p : points)
            mesh.AddVertex(p);
        for (const OvFacet& f : facets)
            mesh.AddFacet(f);
    }

    // Fills an empty mesh without welding: equal points stay separate vertices,
    // as in a file whose seams were never joined.
    void BuildUnwelded(OvMesh3d& mesh) const
    {
        for (const OvPoint3d& p : points) {
            mesh.vertices.PushBack(p);
            mesh.box.Extend(p);
        }
        for (const OvFacet& f : facets)
            mesh.AddFacet(f);
    }
};

// A closed torus of rings x segments grid cells, two outward triangles per cell.
inline OvTestMesh TestTorus(size_t rings, size_t segments, float major = 4.0f, float minor = 1.0f)
{
    OvTestMesh mesh;
    for (size_t i = 0; i < rings; ++i)
        for (size_t j = 0; j < segments; ++j) {
            const double u = 2 * M_PI * double(i) / double(rings), v = 2 * M_PI * double(j) / double(segments);
            const double r = major + minor * std::cos(v);
            mesh.points.push_back({float(r * std::cos(u)), float(r * std::sin(u)), float(minor * std::sin(v))});
        }
    const auto at = [&](size_t i, size_t j) { return (i % rings) * segments + (j % segments); };
    for (size_t i = 0; i < rings; ++i)
        for (size_t j = 0; j < segments; ++j) {
            mesh.facets.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            mesh.facets.push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    return mesh;
}

// A torus cut open along its first ring: the cut's vertices are repeated, so
// the two rims lie on top of each other without sharing edges.
inline OvTestMesh TestSeamTorus(size_t rings, size_t segments)
{
    OvTestMesh mesh = TestTorus(rings, segments);
    for (size_t j = 0; j < segments; ++j)
        mesh.points.push_back(mesh.points[j]);
    for (OvFacet& f : mesh.facets) {
        const bool lastRing = f.v[0] / segments == rings - 1;
        for (size_t& v : f.v)
            if (lastRing && v < segments)
                v += rings * segments;
    }
    return mesh;
}

// A Möbius strip of n quads (2n triangles); it cannot be oriented consistently.
inline OvTestMesh TestMobius(size_t n)
{
    OvTestMesh mesh;
    for (size_t i = 0; i < n; ++i) {
        const double u = 2 * M_PI * double(i) / double(n);
        for (const double w : {-0.5, 0.5}) {
            const double r = 3 + w * std::cos(u / 2);
            mesh.points.push_back({float(r * std::cos(u)), float(r * std::sin(u)), float(w * std::sin(u / 2))});
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t a = 2 * i, b = 2 * i + 1;
        // The last quad joins the strip to its own start with a half twist.
        const size_t c = i + 1 < n ? 2 * i + 2 : 1, d = i + 1 < n ? 2 * i + 3 : 0;
        mesh.facets.push_back({{a, c, d}});
        mesh.facets.push_back({{a, d, b}});
    }
    return mesh;
}

// facetCount random facets over `vertices` points of a small lattice: many edges
// with three or more facets, collinear and overlapping boundary edges.
inline OvTestMesh TestSoup(std::mt19937& rng, size_t vertices, size_t facetCount)
{
    OvTestMesh mesh;
    std::vector<OvPoint3d> lattice;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 2; ++z)
                lattice.push_back({float(x), float(y), float(z)});
    std::shuffle(lattice.begin(), lattice.end(), rng);
    vertices = std::min(vertices, lattice.size());
    mesh.points.assign(lattice.begin(), lattice.begin() + static_cast<std::ptrdiff_t>(vertices));
    std::uniform_int_distribution<size_t> pick(0, vertices - 1);
    while (mesh.facets.size() < facetCount) {
        const OvFacet f {{pick(rng), pick(rng), pick(rng)}};
        if (f.v[0] != f.v[1] && f.v[1] != f.v[2] && f.v[0] != f.v[2])
            mesh.facets.push_back(f);
    }
    return mesh;
}

// Shuffles the facet order, inverts each facet with probability flip and drops
// it with probability drop.
inline void Scramble(std::mt19937& rng, OvTestMesh& mesh, double flip, double drop, bool shuffle = true)
{
    if (shuffle)
        std::shuffle(mesh.facets.begin(), mesh.facets.end(), rng);
    std::bernoulli_distribution flipIt(flip), dropIt(drop);
    std::vector<OvFacet> kept;
    for (OvFacet f : mesh.facets) {
        if (dropIt(rng))
            continue;
        if (flipIt(rng))
            std::swap(f.v[1], f.v[2]);
        kept.push_back(f);
    }
    mesh.facets = kept;
}
