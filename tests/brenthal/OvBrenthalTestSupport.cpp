// SPDX-License-Identifier: MIT
#include "OvBrenthalTestSupport.h"

#include "OvMeshSolidConversion.h"
#include "OvMeshTopology.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// OpenCASCADE prints transfer statistics through its default printers; the
// tests keep their output to their own findings.
const bool occtSilenced = [] {
    // The lambda runs once during static initialization, before any test, removing the stream
    // printers from the default messenger.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    return true;
}();

} // namespace

void AddCubeAndPairGroups(OvMeshModel& model)
{
    // Size 10 gives the cube of 1000; the pair's sizes 1 and 2 give cubes of 1 and 8, 9 in all, as
    // one group.
    AddGroupTriangles(model, "cube", CubeTriangles({0, 0, 0}, 10.0f));
    std::vector<OvTriangle3d> pair = CubeTriangles({20, 0, 0}, 1.0f);
    const auto second = CubeTriangles({30, 0, 0}, 2.0f);
    pair.insert(pair.end(), second.begin(), second.end());
    AddGroupTriangles(model, "pair", pair);
}

std::vector<OvShellFigures> ShellFigures(const IOvMesh3d& mesh)
{
    std::vector<OvShellFigures> figures;
    // An empty mesh yields no shells without calling DivideIntoSolidShells.
    if (mesh.FacetCount() == 0)
        return figures;
    for (const std::vector<size_t>& facets : DivideIntoSolidShells(mesh)) {
        OvSubmesh3d shell(const_cast<IOvMesh3d*>(&mesh));
        for (const size_t j : facets)
            shell.AddParentFacet(j);
        // Both flags start true and each edge below can only clear them.
        OvShellFigures shellFigures {shell.FacetCount(), SignedVolume(shell), true, true};
        const OvMeshTopology own(shell);
        // Per edge of the shell's own topology, the number of facets using it forward and
        // reversed.
        std::vector<int> forward(own.edges.count, 0), backward(own.edges.count, 0);
        for (size_t f = 0; f < own.facetEdges.count; ++f) {
            for (const OvFacetEdge& side : own.facetEdges[f])
                ++(side.reversed ? backward : forward)[side.edge];
        }
        for (size_t e = 0; e < own.edges.count; ++e) {
            // An edge on an open rim, counted forward 1 and backward 0, clears closedBothWays but
            // keeps consistent, since neither count exceeds 1.
            shellFigures.closedBothWays = shellFigures.closedBothWays && forward[e] == 1 && backward[e] == 1;
            shellFigures.consistent = shellFigures.consistent && forward[e] <= 1 && backward[e] <= 1;
        }
        figures.push_back(shellFigures);
    }
    // Sorting by facets and then volume lets two meshes' shells be compared position by position,
    // whatever order the division returned.
    std::sort(figures.begin(), figures.end());
    return figures;
}

double ShapeVolume(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    // With unit density the mass is the volume, signed by the faces' orientation.
    return properties.Mass();
}

int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape found;
    // The indexed map keeps each sub-shape once, so a face shared by two shells counts once.
    TopExp::MapShapes(shape, kind, found);
    return found.Extent();
}

std::string RunDrawScript(const OvTestFolder& folder, const std::string& script)
{
    const std::string draw = OV_TEST_OCCT_DRAW;
    // A missing tool records a failure and returns empty output, letting the calling test go on.
    if (draw.empty() || !FileExists(draw)) {
        ADD_FAILURE() << "occt-draw is not installed (scripts/setup.sh installs it)";
        return {};
    }
    const std::string scriptPath = folder / "check.tcl";
    // The modules are loaded before the script and exit follows it, so the batch run ends by
    // itself.
    WriteFileBytes(scriptPath, "pload MODELING DATAEXCHANGE\n" + script + "\nexit\n");
    const OvProgramRun run = OvRunProgram({draw, "-b", "-f", scriptPath});
    // A nonzero exit is recorded as a failure, but the printed output is still returned for the
    // caller's checks.
    EXPECT_EQ(run.exitCode, 0);
    return run.Printed();
}
