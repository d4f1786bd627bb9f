// SPDX-License-Identifier: MIT
#include "OvQuilletMain.h"

#include <exception>

#include "OvAtomicFile.h"
#include "OvMeshModel.h"
#include "OvMeshObjFiler.h"
#include "OvPath.h"
#include "OvSkpReader.h"
#include "OvSkpWriter.h"
#include "OvToolCommandLine.h"

int RunQuillet(int argc, const char* const* argv, std::shared_ptr<IOvSkpReaderApplication> reader,
               std::shared_ptr<IOvSkpWriterApplication> writer)
{
    OvCommandLineInfo info;
    ParseToolCommandLine(argc, argv, info);
    if (info.inputPath.empty() || info.outputPath.empty() || info.modeWord.empty())
        return 0;
    try {
        OvMeshObjFiler objFiler;
        OvMeshModel model;
        if (info.modeWord == "xyz") {
            bool read;
            {
                OvSkpReader skpReader(info.inputPath, std::move(reader));
                read = skpReader.Read(model);
            }
            if (read)
                objFiler.WriteGroups(model, info.outputPath); // writes beside the target, renames on success
        } else if (info.modeWord == "zyx") {
            // The SketchUp writer saves by name into a new file beside the target,
            // which replaces the target only when the save worked; a save that
            // failed half way leaves the earlier file as it was.
            OvAtomicFile output;
            [[maybe_unused]] const bool converted = objFiler.ReadGroups(info.inputPath, model) &&
                output.Stage(info.outputPath, GetPathExtension(info.outputPath)) &&
                OvSkpWriter::WriteModel(output.StagedPath(), model, std::move(writer)) && output.Commit();
        }
    } catch (const std::exception&) {
        // The tool reports nothing: the missing output file tells the caller.
    }
    return 0;
}
