// SPDX-License-Identifier: MIT
#include "OvReadAhead.h"

#include <system_error>
#include <utility>

#include "OvFilerSource.h"
#include "OvMeshFiler.h"
#include "OvPath.h"

OvReadAhead::OvReadAhead(IOvFilerSource& filers, std::string filePath) : path(std::move(filePath))
{
    filer = filers.FindByExtension(GetPathExtension(path));
    if (!filer || !filer->canRead || filer->cancellable)
        return;
    try {
        reader = std::thread(&OvReadAhead::Read, this);
        pending = true;
    } catch (const std::system_error&) {
        // No thread: the file is read when it is opened.
    }
}

OvReadAhead::~OvReadAhead()
{
    if (reader.joinable())
        reader.join();
}

void OvReadAhead::Read()
{
    try {
        result = filer->Read(path, model);
    } catch (...) {
        failure = std::current_exception();
    }
}

bool OvReadAhead::Holds(const std::string& filePath) const
{
    return pending && filePath == path;
}

bool OvReadAhead::Take(OvMeshModel& target)
{
    reader.join();
    pending = false;
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
    target.Swap(model);
    return result;
}
