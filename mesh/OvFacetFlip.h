// SPDX-License-Identifier: MIT
// How the orientation repairs invert a facet: function(context, facet index).
#pragma once

#include <cstddef>

struct OvFacetFlipCallback
{
    void (*function)(void* context, size_t facet) = nullptr;
    void* context = nullptr;
};
