// SPDX-License-Identifier: MIT
#include "OvQuilletMain.h"

#include <exception>
#include <filesystem>

#include "OvMeshModel.h"
#include "OvMeshObjFiler.h"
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
            std::error_code ec;
            const bool existed = std::filesystem::exists(info.outputPath, ec);
            if (objFiler.ReadGroups(info.inputPath, model) &&
                !OvSkpWriter::WriteModel(info.outputPath, model, std::move(writer)) && !existed)
                std::filesystem::remove(info.outputPath, ec); // a save that failed half way leaves nothing
        }
    } catch (const std::exception&) {
        // The tool reports nothing: the missing output file tells the caller.
    }
    return 0;
}
