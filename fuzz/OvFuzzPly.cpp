// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as a PLY file into a mesh: every input must end in a mesh
// or an OvMeshFilerException, never a crash, leak or sanitizer report.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "OvMeshPlyFiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int fd = memfd_create("ply-filer-fuzz", 0);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        OvMeshPlyFiler filer;
        OvMesh3d mesh;
        try {
            filer.ReadMesh("/proc/self/fd/" + std::to_string(fd), mesh);
        } catch (const OvMeshFilerException&) {}
    }
    close(fd);
    return 0;
}
