// SPDX-License-Identifier: MIT
// Starting a GL program again on a private Xvfb server with Mesa's software
// renderer, so pixels and figures are the same everywhere. A header alone, for
// the GL tests and the view's benchmark (which links no test library).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Set in the environment of the program started again.
inline constexpr const char* kOvUnderXvfb = "VELMORA_UNDER_XVFB";

// True when this process runs under the Xvfb server of OvRerunUnderXvfb.
inline bool OvUnderXvfb()
{
    return std::getenv(kOvUnderXvfb) != nullptr;
}

// Replaces the process with "xvfb-run -a -s '-screen 0 1280x1024x24'" running the
// same command line; returns 1, with the reason on stderr, only when that fails.
inline int OvRerunUnderXvfb(int argc, char** argv)
{
    setenv(kOvUnderXvfb, "1", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::vector<char*> args;
    std::string xvfbRun = "xvfb-run", autoServer = "-a", serverArgsFlag = "-s", serverArgs = "-screen 0 1280x1024x24";
    args.push_back(xvfbRun.data());
    args.push_back(autoServer.data());
    args.push_back(serverArgsFlag.data());
    args.push_back(serverArgs.data());
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::perror("cannot start xvfb-run");
    return 1;
}
