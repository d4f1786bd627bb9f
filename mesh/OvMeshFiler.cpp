// SPDX-License-Identifier: MIT
#include "OvMeshFiler.h"

#include <algorithm>
#include <cstring>

#include "OvAsciiText.h"

namespace {

// Shared by Read and every base operation, so a filer that overrides none of them reports the same
// message.
[[noreturn]] void ThrowNotSupported()
{
    throw OvMeshFilerException("Operation is not supported.");
}

} // namespace

OvMeshFilerException::OvMeshFilerException(std::string messageText, int lineNumber)
    : line(lineNumber), message(std::move(messageText))
{
    // Built once so that what() returns a pointer into a string that lives as long as the
    // exception.
    text = ErrorMessage();
}

std::string OvMeshFilerException::ErrorMessage() const
{
    if (line == -1)
        return message;
    return message + " (Line:" + std::to_string(line) + ")";
}

bool OvMeshFilerException::GetErrorMessage(char* buffer, size_t size) const
{
    if (size == 0)
        return true;
    const std::string text = ErrorMessage();
    // One byte is kept for the terminating zero: with size 5 and a 7-byte ASCII message, 4 bytes
    // are copied.
    size_t length = std::min(text.size(), size - 1);
    // Step back to the start of a character rather than cut one in two.
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(buffer, text.data(), length);
    // Zeroes everything after the copied bytes, the terminator included.
    std::memset(buffer + length, 0, size - length);
    return true;
}

bool OvMeshFiler::Read(const std::string& path, OvMeshModel& model)
{
    if (!canRead)
        ThrowNotSupported();
    // A filer that knows groups is always read through ReadGroups, even if it also overrides
    // ReadMesh.
    if (supportsGroups)
        return ReadGroups(path, model);
    return ReadMesh(path, model.mesh);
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

void OvMeshFiler::Describe(const std::string& text, std::initializer_list<const char*> extensionList,
                           unsigned abilities)
{
    // Each bit is read on its own: abilities of kReads | kKnowsGroups (5) give a readable filer
    // with groups that cannot write.
    canRead = (abilities & kReads) != 0;
    canWrite = (abilities & kWrites) != 0;
    supportsGroups = (abilities & kKnowsGroups) != 0;
    description = text;
    for (const char* extension : extensionList)
        AddExtension(extension);
}

void OvMeshFiler::AddExtension(const std::string& extension)
{
    std::string lower = extension;
    LowerAscii(lower);
    extensions.push_back(lower);
}
