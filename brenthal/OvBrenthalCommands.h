// SPDX-License-Identifier: MIT
// One run of Brenthal is one command: read a file into the shape list, process
// the list, write it to another file. The formats follow the file extensions.
#pragma once

#include <memory>
#include <string>

struct OvCommandLineInfo;
class OvShapeList;
class OvSolidsFiler;

class OvCommand
{
public:
    virtual ~OvCommand() = default;
    // True when reading, processing and writing all succeeded.
    virtual bool Execute() = 0;
};

// "xyz" and "zyx": converts without changing the shapes.
class OvReadWriteMeshCommand : public OvCommand
{
public:
    explicit OvReadWriteMeshCommand(const OvCommandLineInfo& info);
    // The output appears only when every step succeeded; a failed or
    // interrupted write leaves no file under the output's name.
    bool Execute() override;
    // The step between reading and writing.
    virtual bool Process(OvShapeList& list);

    std::string inputPath;
    std::string outputPath;
};

// "abc": repairs every shape between reading and writing.
class OvFixMeshCommand : public OvReadWriteMeshCommand
{
public:
    using OvReadWriteMeshCommand::OvReadWriteMeshCommand;
    bool Process(OvShapeList& list) override;
};

// The command for the mode word, or null when a switch is missing or empty or
// the mode word is unknown (compared case-sensitively).
std::unique_ptr<OvCommand> CreateCommand(const OvCommandLineInfo& info);

// The filer for an extension given without its dot, compared ignoring case:
// obj, step/stp, brep, iges/igs; null for any other.
std::unique_ptr<OvSolidsFiler> CreateSolidsFiler(const std::string& extension);
