// SPDX-License-Identifier: MIT
#include "OvMeshFiler.h"

#include <cctype>

namespace {

[[noreturn]] void ThrowNotSupported()
{
    throw OvMeshFilerException("Operation is not supported.");
}

} // namespace

OvMeshFilerException::OvMeshFilerException(std::string messageText, int lineNumber)
    : line(lineNumber), message(std::move(messageText))
{
    text = ErrorMessage();
}

std::string OvMeshFilerException::ErrorMessage() const
{
    if (line == -1)
        return message;
    return message + " (Line:" + std::to_string(line) + ")";
}

bool OvMeshFiler::ReadGroups(const std::string&, OvMeshModel&)
{
    ThrowNotSupported();
}

bool OvMeshFiler::ReadMesh(const std::string&, OvMesh3d&)
{
    ThrowNotSupported();
}

bool OvMeshFiler::WriteGroups(const OvMeshModel&, const std::string&)
{
    ThrowNotSupported();
}

bool OvMeshFiler::WriteMesh(const IOvMesh3d&, const std::string&)
{
    ThrowNotSupported();
}

void OvMeshFiler::AddExtension(const std::string& extension)
{
    std::string lower = extension;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    extensions.push_back(lower);
}
