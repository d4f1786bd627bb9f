// SPDX-License-Identifier: MIT
#include "OvFilerSource.h"

#include "OvMeshFiler.h"
#include "OvPath.h"

// A format that a filer only reads gives null when asked for Write, so callers need no separate
// check of canRead or canWrite.
OvMeshFiler* FindFilerForPath(IOvFilerSource& filers, const std::string& path, OvFilerAccess access)
{
    OvMeshFiler* filer = filers.FindByExtension(GetPathExtension(path));
    if (!filer)
        return nullptr;
    return (access == OvFilerAccess::Read ? filer->canRead : filer->canWrite) ? filer : nullptr;
}
