// SPDX-License-Identifier: MIT
// A test that checks our files with an independent reader (assimp, admesh,
// Coin, rhino3dm, OCCT's DRAW) or reads its test models, when that reader or
// those models are missing: under CI=true the test fails, since the set-up
// script installs them there and a skip would hide a broken set-up; elsewhere
// it is skipped, saying what is missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

// True when running under CI (CI=true), where every reader must be present.
inline bool OvReadersRequired()
{
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

// Ends the test (a failure under CI, a skip elsewhere) unless present holds;
// what names the missing reader or package.
#define OV_NEED_READER(present, what)                                                                                  \
    do {                                                                                                               \
        if (!(present)) {                                                                                              \
            if (OvReadersRequired())                                                                                   \
                FAIL() << (what) << " is not installed, and CI=true: run scripts/setup.sh";                            \
            GTEST_SKIP() << (what) << " is not installed (scripts/setup.sh installs it)";                              \
        }                                                                                                              \
    } while (false)
