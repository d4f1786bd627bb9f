// SPDX-License-Identifier: MIT
// A format of Brenthal: reads a file into the shape list or writes the list to
// a file. Paths are UTF-8, as everywhere in the program.
#pragma once

#include <string>

class OvShapeList;

class OvSolidsFiler
{
public:
    virtual ~OvSolidsFiler() = default;
    // True when the list holds at least one shape afterwards.
    virtual bool Read(const std::string& path, OvShapeList& list) = 0;
    // True when the library reports the file written. A writer may let go of
    // the list's shapes once it no longer needs them (STEP does).
    virtual bool Write(const std::string& path, OvShapeList& list) = 0;
};
