// SPDX-License-Identifier: MIT
// The base of every format handler, and the exception through which every
// handler reports a failure the user will read.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "IOvMesh3d.h"
#include "OvMesh3d.h"
#include "OvMeshModel.h"

class OvMeshFilerException : public std::exception
{
public:
    explicit OvMeshFilerException(std::string messageText, int lineNumber = -1);

    // The message, followed by " (Line:%d)" when the line is known.
    std::string ErrorMessage() const;
    // Copies ErrorMessage() into buffer: at most size - 1 bytes, never part of a
    // UTF-8 character, and zero bytes up to size. A size of 0 writes nothing.
    bool GetErrorMessage(char* buffer, size_t size) const;
    const char* what() const noexcept override { return text.c_str(); }

    int line;
    std::string message;

private:
    std::string text; // ErrorMessage(), kept for what()
};

// A format handler: what it can do (the flags), its name in the file dialogs and
// its lower-case extensions (the first is the main one), and up to four
// operations. The base implementations throw "Operation is not supported.".
// A result of false means a read or write that ended without an error message
// (a tool cancelled or not started, a library refusing to write); every other
// failure is thrown as OvMeshFilerException.
class OvMeshFiler
{
public:
    bool canRead = false;
    bool canWrite = false;
    bool supportsGroups = false;
    // The filer converts through an external tool the user can cancel; its
    // false result is that cancel, which is the user's choice and no error. A
    // false write of any other filer is a failed write.
    bool cancellable = false;
    std::string description;
    std::vector<std::string> extensions;

    OvMeshFiler() = default;
    OvMeshFiler(const OvMeshFiler&) = delete;
    OvMeshFiler& operator=(const OvMeshFiler&) = delete;
    virtual ~OvMeshFiler() = default;

    // The one entry for reading a file into a model: ReadGroups when the filer
    // knows groups, else ReadMesh into the model's mesh; "Operation is not
    // supported." when it cannot read.
    bool Read(const std::string& path, OvMeshModel& model);

    virtual bool ReadGroups(const std::string& path, OvMeshModel& model);
    virtual bool ReadMesh(const std::string& path, OvMesh3d& mesh);
    virtual bool WriteGroups(const OvMeshModel& model, const std::string& path);
    virtual bool WriteMesh(const IOvMesh3d& mesh, const std::string& path);

protected:
    // What a filer can do, as Describe takes it.
    enum Ability : unsigned
    {
        kReads = 1,
        kWrites = 2,
        kKnowsGroups = 4,
    };
    // Sets what the filer can do, its description and its extensions (the first
    // the main one).
    void Describe(const std::string& text, std::initializer_list<const char*> extensionList, unsigned abilities);
    // Appends the extension, lower-cased.
    void AddExtension(const std::string& extension);
};
