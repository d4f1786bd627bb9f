// SPDX-License-Identifier: MIT
// Under CI=true a missing independent reader fails its test: the set-up script
// installs every reader there, so a skip would hide a broken set-up.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "OvNeedReader.h"

namespace {

void NeedAMissingReader()
{
    OV_NEED_READER(false, "no-such-reader");
}

TEST(OvNeedReader, AMissingReaderFailsUnderCi)
{
    const char* before = std::getenv("CI");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("CI", "true", 1);
    EXPECT_FATAL_FAILURE(NeedAMissingReader(), "no-such-reader is not installed, and CI=true");
    if (saved)
        setenv("CI", saved->c_str(), 1);
    else
        unsetenv("CI");
}

} // namespace
