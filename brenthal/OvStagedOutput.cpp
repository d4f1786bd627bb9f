// SPDX-License-Identifier: MIT
#include "OvStagedOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

OvStagedOutput::OvStagedOutput(std::string targetPath) : target(std::move(targetPath))
{
    if (target.empty())
        return;
    std::vector<char> name(target.begin(), target.end());
    const char suffix[] = ".partXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return;
    // mkstemp makes the file private; the result gets the mode any new file of
    // the user would get.
    const mode_t mask = umask(0);
    umask(mask);
    const bool ready = fchmod(fd, 0666 & ~mask) == 0;
    if (close(fd) != 0 || !ready) {
        std::remove(name.data());
        return;
    }
    stagedPath = name.data();
}

OvStagedOutput::~OvStagedOutput()
{
    if (!stagedPath.empty())
        std::remove(stagedPath.c_str());
}

bool OvStagedOutput::Commit()
{
    if (stagedPath.empty())
        return false;
    if (std::rename(stagedPath.c_str(), target.c_str()) != 0)
        return false;
    stagedPath.clear();
    return true;
}
