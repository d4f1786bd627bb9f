// SPDX-License-Identifier: MIT
// The formats the viewer knows, in the order the file dialogs list them. The
// program passes the filer registry; tests pass their own filers.
#pragma once

#include <string>
#include <vector>

class OvMeshFiler;

class IOvFilerSource
{
public:
    virtual ~IOvFilerSource() = default;
    // Every filer, in list order.
    virtual std::vector<OvMeshFiler*> Filers() = 0;
    // The filer of an extension given without its dot, in any case; null when none.
    virtual OvMeshFiler* FindByExtension(const std::string& extension) = 0;
};

// What a filer is asked to do with a file.
enum class OvFilerAccess
{
    Read,
    Write
};

// The filer of a path's extension when it can do what is asked; null when no
// filer knows the extension or it cannot.
OvMeshFiler* FindFilerForPath(IOvFilerSource& filers, const std::string& path, OvFilerAccess access);
