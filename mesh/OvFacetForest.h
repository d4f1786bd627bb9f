// SPDX-License-Identifier: MIT
// A union-find over the facets of a mesh for dividing it into parts by a rule
// of the caller's: the caller says which facets join, the forest keeps the
// parts. Every tree is rooted at its lowest facet, so a facet's parent is
// always lower than the facet itself.
//
// With parities the forest also keeps, for every facet, whether it is opposite
// to its parent (1) or alike (0), for a rule that joins facets as alike or as
// opposite (the orientations of facets across shared edges): a join that
// contradicts the joins before it is refused.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "OvPrefault.h"

template <typename Index, bool kParities = false> class OvFacetForest
{
public:
    // Every facet a part of its own, alike to itself.
    explicit OvFacetForest(size_t facets) : parent(facets)
    {
        for (size_t f = 0; f < facets; ++f)
            parent[f] = static_cast<Index>(f);
        if constexpr (kParities)
            parity.assign(facets, 0);
    }

    // The lowest facet of f's part and f's parity relative to it (always 0
    // without parities); halves the path on the way.
    std::pair<size_t, uint8_t> FindWithParity(size_t f)
    {
        uint8_t sum = 0;
        while (parent[f] != f) {
            const Index up = parent[f];
            if (parent[up] != up) {
                if constexpr (kParities)
                    parity[f] ^= parity[up];
                parent[f] = parent[up];
            }
            if constexpr (kParities)
                sum ^= parity[f];
            f = parent[f];
        }
        return {f, sum};
    }

    // The lowest facet of f's part.
    size_t Find(size_t f) { return FindWithParity(f).first; }

    // Makes the parts of f and g one, g's parity relative to f being
    // `opposite`. False, joining nothing, when they are one part already and
    // their parities say otherwise; always true without parities.
    bool Join(size_t f, size_t g, uint8_t opposite = 0)
    {
        const auto [rootF, parityF] = FindWithParity(f);
        const auto [rootG, parityG] = FindWithParity(g);
        const uint8_t between = parityF ^ parityG ^ opposite;
        if (rootF == rootG)
            return between == 0;
        const size_t low = std::min(rootF, rootG), high = std::max(rootF, rootG);
        parent[high] = static_cast<Index>(low);
        if constexpr (kParities)
            parity[high] = between;
        return true;
    }

    // Numbers the parts in the order of their lowest facet: at every part's
    // lowest facet addPart() makes room for one more part and returns its
    // number (the count of parts before it). Calls addFacet(f, part, parity)
    // for every facet f in ascending order, with the number of its part and
    // its parity relative to the part's lowest facet. Afterwards Part and
    // Parity give the same; no facet can be joined or found any more.
    template <typename AddPart, typename AddFacet> void NumberParts(AddPart&& addPart, AddFacet&& addFacet)
    {
        // In ascending order a facet's parent, being lower, already holds the
        // number of its part and its parity relative to the lowest facet.
        for (size_t f = 0; f < parent.size(); ++f) {
            if (parent[f] == f) {
                parent[f] = static_cast<Index>(addPart());
            } else {
                const Index up = parent[f];
                if constexpr (kParities)
                    parity[f] ^= parity[up];
                parent[f] = parent[up];
            }
            addFacet(f, Part(f), Parity(f));
        }
    }

    // After NumberParts: the number of f's part.
    size_t Part(size_t f) const { return parent[f]; }

    // After NumberParts: f's parity relative to its part's lowest facet.
    uint8_t Parity(size_t f) const
    {
        if constexpr (kParities)
            return parity[f];
        else
            return 0;
    }

    // The facets of every part, parts in the order of their lowest facet and
    // facets ascending within each. Leaves the forest spent.
    std::vector<std::vector<size_t>> TakeParts()
    {
        std::vector<std::vector<size_t>> parts;
        NumberParts(
            [&parts] {
                parts.emplace_back();
                return parts.size() - 1;
            },
            [&parts](size_t f, size_t part, uint8_t) { parts[part].push_back(f); });
        OvPrefaultVector<Index>().swap(parent);
        return parts;
    }

private:
    OvPrefaultVector<Index> parent;
    OvPrefaultVector<uint8_t> parity; // relative to the parent: 1 when opposite
};

// The forest with parities.
template <typename Index> using OvParityForest = OvFacetForest<Index, true>;
