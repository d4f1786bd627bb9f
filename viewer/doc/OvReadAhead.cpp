// SPDX-License-Identifier: MIT
#include "OvReadAhead.h"

#include <utility>

#include "OvFilerSource.h"
#include "OvMeshFiler.h"

// Cancellable filers are left to the open. pending becomes true only when one thread was both
// reserved and started; otherwise Holds stays false and the file is read at open.
OvReadAhead::OvReadAhead(IOvFilerSource& filers, std::string filePath) : path(std::move(filePath))
{
    filer = FindFilerForPath(filers, path, OvFilerAccess::Read);
    if (!filer || filer->cancellable)
        return;
    // Without a thread from the budget the file is read when it is opened.
    pending = reader.Reserve(1) == 1 && reader.Start([this](size_t) { Read(); }) == 1;
}

OvReadAhead::~OvReadAhead()
{
    // Waiting keeps Read from writing into members that are being destroyed.
    reader.Wait();
}

void OvReadAhead::Read()
{
    // A thrown exception is kept so that Take can rethrow it on the thread that takes the model.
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

// pending is cleared before any rethrow, so a failed read is taken only once; Swap leaves target's
// old model in this object.
bool OvReadAhead::Take(OvMeshModel& target)
{
    reader.Wait();
    pending = false;
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
    target.Swap(model);
    return result;
}
