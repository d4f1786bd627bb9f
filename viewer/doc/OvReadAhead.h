// SPDX-License-Identifier: MIT
// A file read on a thread of its own into a model of its own, so that a long
// read runs while the program's window starts; the document takes the model
// when it opens that file. Only filers that read without the user are read
// ahead: a tool filer's read shows a progress dialog, which belongs to the UI
// thread, so its file is read when it is opened, as before.
#pragma once

#include <exception>
#include <string>

#include "OvMeshModel.h"
#include "OvParallel.h"

class IOvFilerSource;
class OvMeshFiler;

class OvReadAhead
{
public:
    // Starts reading path (a full path, as the document keeps it) when its
    // extension has a filer that can read it ahead and the thread budget
    // (OvParallel.h) has a thread free.
    OvReadAhead(IOvFilerSource& filers, std::string path);
    // Waits for a read still running; its result is dropped.
    ~OvReadAhead();
    OvReadAhead(const OvReadAhead&) = delete;
    OvReadAhead& operator=(const OvReadAhead&) = delete;

    // True while a read of path was started and its result not yet taken.
    bool Holds(const std::string& path) const;
    // Waits for the read and exchanges the model it read with model. Returns
    // what the filer's Read returned and throws what it threw, as reading the
    // file at this point would have. Only while Holds the path.
    bool Take(OvMeshModel& model);

private:
    void Read();

    OvMeshFiler* filer = nullptr;
    std::string path;
    OvMeshModel model;
    bool result = false;
    std::exception_ptr failure;
    OvHelperThreads reader; // declared after what Read fills, so it ends first
    bool pending = false;
};
