// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the OBJ reader, into groups and into one mesh. Any
// input must end in success or an OvMeshFilerException, never in a crash, a
// sanitizer report or an allocation the input cannot justify.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "OvMeshObjFiler.h"

namespace {

// The input as a file without touching the disk: a memory file reached by its
// /proc path, which every open reads from the start.
class MemoryFile
{
public:
    MemoryFile(const uint8_t* data, size_t size) : fd(memfd_create("fuzz.obj", MFD_CLOEXEC))
    {
        size_t done = 0;
        while (fd >= 0 && done < size) {
            const ssize_t n = write(fd, data + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
    }
    ~MemoryFile()
    {
        if (fd >= 0)
            close(fd);
    }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd); }
    bool Ok() const { return fd >= 0; }

private:
    int fd;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file(data, size);
    if (!file.Ok())
        return 0;
    OvMeshObjFiler filer;
    try {
        OvMeshModel model;
        filer.ReadGroups(file.Path(), model);
        for (const auto& [name, group] : model.groups)
            for (size_t i = 0; i < group.submesh.FacetCount(); ++i)
                if (group.submesh.Facet(i).v[2] >= group.submesh.VertexCount())
                    __builtin_trap();
    } catch (const OvMeshFilerException&) {}
    try {
        OvMesh3d mesh;
        filer.ReadMesh(file.Path(), mesh);
    } catch (const OvMeshFilerException&) {}
    return 0;
}
