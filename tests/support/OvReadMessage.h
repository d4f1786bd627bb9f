// SPDX-License-Identifier: MIT
// What a filer says about a file: nothing, or the message the user reads.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "OvMesh3d.h"
#include "OvMeshFiler.h"

// Reads the file through the filer's ReadMesh (a false result is a test
// failure): "" when it reads, else the ErrorMessage of the OvMeshFilerException
// it throws (with " (Line:%d)" where the line is known).
std::string ReadMeshMessage(OvMeshFiler& filer, const std::string& path, OvMesh3d& mesh);

// The OvMeshFilerException the call throws. A call that throws none is a test
// failure, and the exception given back then says so in its message.
template <typename Call> OvMeshFilerException FilerExceptionOf(Call call)
{
    try {
        call();
    } catch (const OvMeshFilerException& e) {
        return e;
    }
    ADD_FAILURE() << "no OvMeshFilerException";
    return OvMeshFilerException("(nothing was thrown)");
}
