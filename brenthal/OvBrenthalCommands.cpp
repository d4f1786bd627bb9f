// SPDX-License-Identifier: MIT
#include "OvBrenthalCommands.h"

#include "OvBrepFiler.h"
#include "OvIgesFiler.h"
#include "OvMeshModel.h"
#include "OvObjFiler.h"
#include "OvPath.h"
#include "OvRegularFile.h"
#include "OvShapeList.h"
#include "OvStagedOutput.h"
#include "OvStepFiler.h"
#include "OvToolCommandLine.h"

#include <ShapeExtend_Status.hxx>
#include <ShapeFix_Shape.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

namespace {

// Runs a step of the library's work; false when it failed with one of the
// library's exceptions, a memory fault or another signal inside it included
// (RunBrenthal has the library turn those into exceptions). A signal jumps
// back to the handler set up here, past the destructors of everything the step
// built, so the step must own nothing that has to be undone: the staged output
// lives outside it.
template <typename Step> bool RunLibraryStep(Step&& step)
{
    try {
        OCC_CATCH_SIGNALS
        return step();
    } catch (const Standard_Failure&) {
        return false;
    }
}

} // namespace

OvReadWriteMeshCommand::OvReadWriteMeshCommand(const OvCommandLineInfo& info)
    : inputPath(info.inputPath), outputPath(info.outputPath)
{}

bool OvReadWriteMeshCommand::Execute()
{
    const std::unique_ptr<OvSolidsFiler> reader = CreateSolidsFiler(GetPathExtension(inputPath));
    const std::unique_ptr<OvSolidsFiler> writer = CreateSolidsFiler(GetPathExtension(outputPath));
    if (!reader || !writer)
        return false;
    // The library's readers open the path themselves and would wait on a FIFO
    // or read a device without end: anything but a regular file is refused.
    if (!OvIsReadableRegularFile(inputPath))
        return false;
    OvShapeList list;
    if (!RunLibraryStep([&] { return reader->Read(inputPath, list) && Process(list); }))
        return false;
    OvStagedOutput output(outputPath);
    if (output.Path().empty())
        return false;
    return RunLibraryStep([&] { return writer->Write(output.Path(), list); }) && output.Commit();
}

bool OvReadWriteMeshCommand::Process(OvShapeList&)
{
    return true;
}

bool OvFixMeshCommand::Process(OvShapeList& list)
{
    for (Standard_Integer i = 1; i <= list.shapes->Length(); ++i) {
        // The library's default precision, unlike the fixing after sewing.
        ShapeFix_Shape fix(list.shapes->Value(i));
        fix.Perform();
        if (fix.Status(ShapeExtend_DONE))
            list.shapes->SetValue(i, fix.Shape());
    }
    return true;
}

std::unique_ptr<OvCommand> CreateCommand(const OvCommandLineInfo& info)
{
    if (info.inputPath.empty() || info.outputPath.empty() || info.modeWord.empty())
        return nullptr;
    if (info.modeWord == "xyz" || info.modeWord == "zyx")
        return std::make_unique<OvReadWriteMeshCommand>(info);
    if (info.modeWord == "abc")
        return std::make_unique<OvFixMeshCommand>(info);
    return nullptr;
}

std::unique_ptr<OvSolidsFiler> CreateSolidsFiler(const std::string& extension)
{
    const auto is = [&extension](const char* name) { return CompareNoCase(extension, name) == 0; };
    if (is("obj"))
        return std::make_unique<OvObjFiler>();
    if (is("step") || is("stp"))
        return std::make_unique<OvStepFiler>();
    if (is("brep"))
        return std::make_unique<OvBrepFiler>();
    if (is("iges") || is("igs"))
        return std::make_unique<OvIgesFiler>();
    return nullptr;
}
