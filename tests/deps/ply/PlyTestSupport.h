// SPDX-License-Identifier: MIT
// Shared helpers of the PLY library tests: a fixture with a private folder per
// test, and an error callback that records every message it gets.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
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

struct Thrown : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Records the message, releases the handle when there is one, then throws: the
// way a C++ caller leaves the library from its error callback.
inline void CloseAndThrow(p_ply ply, const char* message)
{
    RecordError(ply, message);
    if (ply != nullptr)
        ply_close(ply);
    throw Thrown(message);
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
