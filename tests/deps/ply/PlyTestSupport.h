// SPDX-License-Identifier: MIT
// Shared helpers of the PLY library tests: a fixture with a private folder per
// test, and an error callback that records every message it gets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OvTestFolder.h"
#include "ply.h"

namespace plytest {

// Every message the recording callback got, in order (the tests are single-threaded).
inline std::vector<std::string>& Messages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Records the message and whether a handle came with it.
inline std::vector<bool>& MessageHadHandle()
{
    static std::vector<bool> handles;
    return handles;
}

inline void RecordError(p_ply ply, const char* message)
{
    Messages().emplace_back(message);
    MessageHadHandle().push_back(ply != nullptr);
}

class PlyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Messages().clear();
        MessageHadHandle().clear();
    }

    OvTestFolder folder;
};

} // namespace plytest
