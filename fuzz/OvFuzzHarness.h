// SPDX-License-Identifier: MIT
// The harness every fuzz target stands on. The input becomes a file without
// touching the disk (a memory file reached by its /proc path, a regular file to
// every reader), a reader reads it, and what it built is checked:
// - the answers a reader may give to bad bytes (OvMeshFilerException,
//   OvFileException, or the exception type a target names) are expected;
//   anything else escaping, a crash or a sanitizer report is a finding;
// - a mesh must hold only finite points and facets of three distinct corners
//   below its vertex count; a group's numbering must be the inverse of its map.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "IOvMesh3d.h"
#include "OvFileException.h"
#include "OvMeshFiler.h"
#include "OvMeshModel.h"
#include "OvPath.h"

class OvFuzzFile
{
public:
    OvFuzzFile(const uint8_t* data, size_t size) : fd(memfd_create("fuzz-input", MFD_CLOEXEC))
    {
        size_t done = 0;
        while (fd >= 0 && done < size) {
            const ssize_t n = write(fd, data + done, size - done);
            if (n <= 0) {
                close(fd);
                fd = -1;
            } else {
                done += static_cast<size_t>(n);
            }
        }
    }
    ~OvFuzzFile()
    {
        if (fd >= 0)
            close(fd);
    }
    OvFuzzFile(const OvFuzzFile&) = delete;
    OvFuzzFile& operator=(const OvFuzzFile&) = delete;

    bool Ok() const { return fd >= 0; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd); }

private:
    int fd;
};

// Runs fn; the reader's expected answers to bad input, and Extra, are swallowed.
template <typename Extra = OvMeshFilerException, typename Fn> void OvFuzzExpectFailures(Fn&& fn)
{
    try {
        fn();
    } catch (const OvMeshFilerException&) {
    } catch (const OvFileException&) {
    } catch (const Extra&) {}
}

inline void OvFuzzCheck(const IOvMesh3d& mesh)
{
    for (size_t i = 0; i < mesh.VertexCount(); ++i)
        if (!IsFinite(mesh.Vertex(i)))
            __builtin_trap();
    for (size_t i = 0; i < mesh.FacetCount(); ++i) {
        const OvFacet& f = mesh.Facet(i);
        for (const size_t v : f.v)
            if (v >= mesh.VertexCount())
                __builtin_trap();
        if (f.v[0] == f.v[1] || f.v[0] == f.v[2] || f.v[1] == f.v[2])
            __builtin_trap();
    }
}

inline void OvFuzzCheck(const OvMeshModel& model)
{
    OvFuzzCheck(model.mesh);
    for (const auto& [name, group] : model.groups) {
        const OvSubmesh3d& submesh = group.submesh;
        OvFuzzCheck(submesh);
        for (size_t v = 0; v < submesh.VertexCount(); ++v)
            if (submesh.LocalVertexOf(submesh.ParentVertex(v)) != v)
                __builtin_trap();
        for (size_t i = 0; i < submesh.FacetCount(); ++i)
            for (int k = 0; k < 3; ++k)
                if (submesh.ParentVertex(submesh.Facet(i).v[k]) != model.mesh.Facet(submesh.ParentFacet(i)).v[k])
                    __builtin_trap();
    }
}

// The common target: the bytes as a file, read into a fresh Target (an OvMesh3d
// or an OvMeshModel) by read(path, target), and what was read is checked.
template <typename Target, typename Read> int OvFuzzReadFile(const uint8_t* data, size_t size, Read&& read)
{
    const OvFuzzFile file(data, size);
    if (!file.Ok())
        return 0;
    Target target;
    OvFuzzExpectFailures([&] { read(file.Path(), target); });
    OvFuzzCheck(target);
    return 0;
}

template <typename Filer> int OvFuzzReadMesh(const uint8_t* data, size_t size)
{
    return OvFuzzReadFile<OvMesh3d>(data, size,
                                    [](const std::string& path, OvMesh3d& mesh) { Filer().ReadMesh(path, mesh); });
}

template <typename Filer> int OvFuzzReadGroups(const uint8_t* data, size_t size)
{
    return OvFuzzReadFile<OvMeshModel>(
        data, size, [](const std::string& path, OvMeshModel& model) { Filer().ReadGroups(path, model); });
}

// Reads the input as OvFuzzReadMesh does, writes what was read with the same
// filer and reads that back: the second read must give the same counts (what is
// written reads back; nothing is lost to rounding or merged).
template <typename Filer> int OvFuzzRoundTripMesh(const uint8_t* data, size_t size, const char* extension)
{
    static const std::string written = GetTempFolder() + "fuzz-written." + extension;
    const OvFuzzFile file(data, size);
    if (!file.Ok())
        return 0;
    OvMesh3d first;
    bool read = false;
    OvFuzzExpectFailures([&] {
        Filer().ReadMesh(file.Path(), first);
        read = true;
    });
    // A file without facets may not be readable at all (OFF needs a face line).
    if (!read || first.FacetCount() == 0)
        return 0;
    OvFuzzCheck(first);
    OvMesh3d second;
    try {
        Filer().WriteMesh(first, written);
        Filer().ReadMesh(written, second);
    } catch (const std::exception&) {
        __builtin_trap(); // what was written must read back
    }
    if (second.VertexCount() != first.VertexCount() || second.FacetCount() != first.FacetCount())
        __builtin_trap();
    return 0;
}
