// SPDX-License-Identifier: MIT
#include "OvBrenthalCommands.h"

#include "OvBrepFiler.h"
#include "OvIgesFiler.h"
#include "OvMeshModel.h"
#include "OvObjFiler.h"
#include "OvPath.h"
#include "OvShapeList.h"
#include "OvStagedOutput.h"
#include "OvStepFiler.h"
#include "OvToolCommandLine.h"

#include <ShapeExtend_Status.hxx>
#include <ShapeFix_Shape.hxx>

OvReadWriteMeshCommand::OvReadWriteMeshCommand(const OvCommandLineInfo& info)
    : inputPath(info.inputPath), outputPath(info.outputPath)
{}

bool OvReadWriteMeshCommand::Execute()
{
    const std::unique_ptr<OvSolidsFiler> reader = CreateSolidsFiler(GetPathExtension(inputPath));
    const std::unique_ptr<OvSolidsFiler> writer = CreateSolidsFiler(GetPathExtension(outputPath));
    if (!reader || !writer)
        return false;
    OvShapeList list;
    if (!reader->Read(inputPath, list) || !Process(list))
        return false;
    OvStagedOutput output(outputPath);
    if (output.Path().empty())
        return false;
    return writer->Write(output.Path(), list) && output.Commit();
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
