// SPDX-License-Identifier: MIT
// Reads one file the way the viewer opens it (the filer registry, by the file's
// extension) and exits: the process the peer benchmark times against other
// programs' readers. Prints "<facets> facets, <vertices> vertices, <seconds> s"
// on success; exit status 1 with the message on failure.
//
//   ov_read_file <file>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "OvBenchUtil.h"
#include "OvMeshFilerRegistry.h"
#include "OvMeshModel.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ov_read_file <file>\n");
        return 2;
    }
    const std::string path = argv[1];
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    OvMeshFiler* filer = OvMeshFilerRegistry::Instance().FindByExtension(extension);
    if (!filer) {
        std::fprintf(stderr, "%s: no filer reads this extension\n", path.c_str());
        return 1;
    }
    OvMeshModel model;
    bool read = false;
    try {
        const double seconds = BenchSeconds([&] { read = filer->Read(path, model); });
        if (read)
            std::printf("%zu facets, %zu vertices, %.3f s\n", model.mesh.FacetCount(), model.mesh.VertexCount(),
                        seconds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.what());
        return 1;
    }
    return read ? 0 : 1;
}
