// SPDX-License-Identifier: MIT
// The body shared by the reader fuzzers: the input becomes a file in the
// process's private temporary folder, and the filer reads it into a fresh mesh.
// A format error or a file failure is an expected answer; anything else
// escaping the reader (or a sanitizer report) is a finding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "OvFileException.h"
#include "OvMesh3d.h"
#include "OvMeshFiler.h"
#include "OvPath.h"

// Stores the input as the file the reader reads; false when that failed.
inline bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

template <typename Filer> int FuzzReadMesh(const uint8_t* data, size_t size, const char* extension)
{
    static const std::string path = GetTempFolder() + "fuzz-input." + extension;
    if (!WriteFuzzInput(path, data, size))
        return 0;
    OvMesh3d mesh;
    try {
        Filer().ReadMesh(path, mesh);
    } catch (const OvMeshFilerException&) {
    } catch (const OvFileException&) {}
    // Whatever was read must be a consistent mesh.
    for (size_t i = 0; i < mesh.FacetCount(); ++i)
        for (const size_t v : mesh.Facet(i).v)
            if (v >= mesh.VertexCount())
                __builtin_trap();
    return 0;
}

// Reads the input as FuzzReadMesh does, writes what was read with the same
// filer and reads that back: the second read must give the same counts (what
// is written reads back; nothing is lost to rounding or merged).
template <typename Filer> int FuzzRoundTripMesh(const uint8_t* data, size_t size, const char* extension)
{
    static const std::string path = GetTempFolder() + "fuzz-input." + extension;
    static const std::string written = GetTempFolder() + "fuzz-written." + extension;
    if (!WriteFuzzInput(path, data, size))
        return 0;
    OvMesh3d first;
    try {
        Filer().ReadMesh(path, first);
    } catch (const OvMeshFilerException&) {
        return 0;
    } catch (const OvFileException&) {
        return 0;
    }
    // A file without facets may not be readable at all (OFF needs a face line).
    if (first.FacetCount() == 0)
        return 0;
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
