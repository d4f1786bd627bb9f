// SPDX-License-Identifier: MIT
// A union-find over the facets of a mesh for dividing it into parts by a rule
// of the caller's: the caller says which facets join, the forest keeps the
// parts. Every tree is rooted at its lowest facet, so a facet's parent is
// always lower than the facet itself.
#pragma once

#include <cstddef>
#include <algorithm>
#include <vector>

#include "OvPrefault.h"

template <typename Index> class OvFacetForest
{
public:
    // Every facet a part of its own.
    explicit OvFacetForest(size_t facets) : parent(facets)
    {
        for (size_t f = 0; f < facets; ++f)
            parent[f] = static_cast<Index>(f);
    }

    // The lowest facet of f's part; halves the path on the way.
    size_t Find(size_t f)
    {
        while (parent[f] != f)
            f = parent[f] = parent[parent[f]];
        return f;
    }

    // Makes the parts of f and g one.
    void Join(size_t f, size_t g)
    {
        f = Find(f);
        g = Find(g);
        if (f != g)
            parent[std::max(f, g)] = static_cast<Index>(std::min(f, g));
    }

    // The facets of every part, parts in the order of their lowest facet and
    // facets ascending within each. Leaves the forest spent.
    std::vector<std::vector<size_t>> TakeParts()
    {
        // In ascending order a facet's parent, being lower, already holds the
        // number of its part.
        std::vector<std::vector<size_t>> parts;
        for (size_t f = 0; f < parent.size(); ++f) {
            if (parent[f] == f) {
                parent[f] = static_cast<Index>(parts.size());
                parts.emplace_back();
            } else {
                parent[f] = parent[parent[f]];
            }
            parts[parent[f]].push_back(f);
        }
        OvPrefaultVector<Index>().swap(parent);
        return parts;
    }

private:
    OvPrefaultVector<Index> parent;
};
