// SPDX-License-Identifier: MIT
#include "OvBrenthalTestSupport.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

namespace {

// OpenCASCADE prints transfer statistics through its default printers; the
// tests keep their output to their own findings.
const bool occtSilenced = [] {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    return true;
}();

} // namespace

double ShapeVolume(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    return properties.Mass();
}

int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape found;
    TopExp::MapShapes(shape, kind, found);
    return found.Extent();
}

std::string RunDrawScript(const OvTestFolder& folder, const std::string& script)
{
    const std::string draw = OV_TEST_OCCT_DRAW;
    if (draw.empty() || !FileExists(draw)) {
        ADD_FAILURE() << "occt-draw is not installed (scripts/setup.sh installs it)";
        return {};
    }
    const std::string scriptPath = folder / "check.tcl";
    WriteFileBytes(scriptPath, "pload MODELING DATAEXCHANGE\n" + script + "\nexit\n");
    const OvProgramRun run = OvRunProgram({draw, "-b", "-f", scriptPath});
    EXPECT_EQ(run.exitCode, 0);
    return run.Printed();
}
