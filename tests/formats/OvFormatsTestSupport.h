// SPDX-License-Identifier: MIT
// Helpers of the format tests: text split into lines and the real models of
// the assimp test set; folders, meshes and program runs come from the
// test-support library.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OvMesh3d.h"
#include "OvMeshModel.h"
#include "OvMeshObjFiler.h"
#include "OvReadMessage.h"
#include "OvRunProgram.h"
#include "OvTestFolder.h"
#include "OvTestMeshes.h"

inline std::vector<std::string> SplitLines(const std::string& text, const std::string& end = "\r\n")
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
        lines.push_back(text.substr(start, at - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

inline const char* kAssimpModels = "/usr/share/assimp/models";

#ifdef OV_TEST_DATA
// An OBJ file of tests/data/hostile, read with its groups into the model.
inline void ReadObjFixture(const std::string& name, OvMeshModel& model)
{
    ASSERT_TRUE(OvMeshObjFiler().ReadGroups(std::string(OV_TEST_DATA) + "/hostile/" + name, model));
}
#endif
