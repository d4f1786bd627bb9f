// SPDX-License-Identifier: MIT
#include "OvTargetFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "OvMeshFiler.h"
#include "OvPath.h"

namespace {

// The process's umask, read without changing it (umask() can only be read by setting it).
mode_t CurrentUmask()
{
    // Reads the octal value after "Umask:" in /proc/self/status, such as 0022.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    // When the file or the line is absent, 022 is assumed, so a new file gets 0666 & ~022 = 0644.
    return 022;
}

} // namespace

OvTargetFile::OvTargetFile(const std::string& targetPath, const std::string& failureMessage)
    : target(targetPath), failure(failureMessage)
{
    // The temporary name is in the target's own folder so that the later rename stays within one
    // file system.
    std::string pattern = GetPathFolder(targetPath) + "." + GetPathTitle(targetPath) + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw OvMeshFilerException(failure);
    temporaryPath = name.data();
    struct stat existing;
    // An existing regular file gives its permission bits, including setuid, setgid and sticky
    // through 07777. Anything else gets 0666 less the umask.
    const mode_t mode = stat(targetPath.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                            ? existing.st_mode & 07777
                            : 0666 & ~CurrentUmask();
    // mkstemp creates the file with mode 0600, so fchmod sets the chosen mode. The descriptor is
    // closed even if fchmod failed, and either failure removes the file before throwing.
    const bool modeSet = fchmod(fd, mode) == 0;
    if (close(fd) != 0 || !modeSet) {
        std::remove(temporaryPath.c_str());
        throw OvMeshFilerException(failure);
    }
}

OvTargetFile::~OvTargetFile()
{
    if (!committed)
        std::remove(temporaryPath.c_str());
}

void OvTargetFile::Commit()
{
    // committed is set only after a successful rename, so on failure the destructor still removes
    // the temporary file.
    if (std::rename(temporaryPath.c_str(), target.c_str()) != 0)
        throw OvMeshFilerException(failure);
    committed = true;
}
