// SPDX-License-Identifier: MIT
#include "OvReadMessage.h"

#include <gtest/gtest.h>

// Returns the filer's error message if ReadMesh throws; otherwise it returns "", and a false
// return counts as a test failure.
std::string ReadMeshMessage(OvMeshFiler& filer, const std::string& path, OvMesh3d& mesh)
{
    try {
        EXPECT_TRUE(filer.ReadMesh(path, mesh)) << path;
        return "";
    } catch (const OvMeshFilerException& e) {
        return e.ErrorMessage();
    }
}
