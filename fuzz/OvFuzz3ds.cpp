// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a 3DS file into a model: every input must end in a
// model or an OvMeshFilerException, never a crash, hang or sanitizer report.
// lib3ds itself is not instrumented; a crash inside it still fails the run.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "OvMesh3dsFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = memfd_create("3ds-filer-fuzz", 0);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        OvMesh3dsFiler filer;
        OvMeshModel model;
        try {
            filer.ReadGroups("/proc/self/fd/" + std::to_string(fd), model);
        } catch (const OvMeshFilerException&) {}
    }
    close(fd);
    return 0;
}
