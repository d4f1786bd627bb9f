// SPDX-License-Identifier: MIT
// Writes a mesh model as a new SketchUp document: every group of the model
// becomes one SketchUp group of the same name, on a layer of that name, whose
// faces are the group's triangles. Nothing else of the model is written.
#pragma once

#include <memory>
#include <string>

#include "IOvMesh3d.h"
#include "OvMeshModel.h"
#include "OvSkpApi.h"

namespace OvSkpWriter {

// True when the document was written; false when the SketchUp side failed
// (nothing is saved then). application: null means this platform's
// (GetSkpWriterApplication).
bool WriteModel(const std::string& outputPath, const OvMeshModel& model,
                std::shared_ptr<IOvSkpWriterApplication> application = nullptr);

// Adds one group to the document's model. A group without facets or vertices
// gets neither a layer nor a SketchUp group.
void WriteGroup(const std::string& name, const IOvMesh3d& group, IOvSkpWriterModel& sketchUpModel);

// The face of one triangle: its three local vertex numbers, in corner order.
OvSkpFaceDescriptor TriangleDescriptor(const OvFacet& facet, const std::shared_ptr<IOvSkpWriterLayer>& layer);

} // namespace OvSkpWriter
