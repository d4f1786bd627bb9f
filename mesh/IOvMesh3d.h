// SPDX-License-Identifier: MIT
#pragma once

#include "OvMeshTypes.h"

// The read interface of any mesh: a whole mesh or a group/shell view of one.
// Writers, renderers and repair operations see meshes only through it.
class IOvMesh3d
{
public:
    virtual ~IOvMesh3d() = default;
    virtual size_t FacetCount() const = 0;
    virtual const OvFacet& Facet(size_t i) const = 0;
    virtual OvFacet& Facet(size_t i) = 0;
    // Corner points of facet i, read through Facet and Vertex.
    OvTriangle3d Triangle(size_t i) const;
    virtual size_t VertexCount() const = 0;
    virtual const OvPoint3d& Vertex(size_t i) const = 0;
    virtual OvPoint3d& Vertex(size_t i) = 0;
    virtual const OvBoundingBox& BoundingBox() const = 0;
};
