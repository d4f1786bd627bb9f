// SPDX-License-Identifier: MIT
// Odd and hostile files through the filers the user reaches (found by extension
// in the registry): the hand-made fixtures of tests/data/hostile and small files
// made here, each with what a sound reader makes of it. Then paths that are not
// regular files, which every reader refuses with its open error instead of
// reading without end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "OvFileException.h"
#include "OvFormatsTestSupport.h"
#include "OvMeshFilerRegistry.h"
#include "OvMeshOffFiler.h"

namespace {

const std::string kHostile = std::string(OV_TEST_DATA) + "/hostile/";

std::string AsciiFacet(const std::string& a, const std::string& b, const std::string& c)
{
    return " facet normal 0 0 1\n  outer loop\n   vertex " + a + "\n   vertex " + b + "\n   vertex " + c +
        "\n  endloop\n endfacet\n";
}

// Three ASCII facets whose middle one has the corner given.
std::string ThreeFacetsWithMiddleCorner(const std::string& corner)
{
    return "solid s\n" + AsciiFacet("0 0 0", "1 0 0", "0 1 0") + AsciiFacet(corner, "11 0 0", "10 1 0") +
        AsciiFacet("20 0 0", "21 0 0", "20 1 0") + "endsolid s\n";
}

// A binary STL header that begins with "solid", the count and the records.
std::string SolidBinaryHeader(uint32_t count)
{
    std::string bytes = "solid binary" + std::string(68, ' ');
    for (int k = 0; k < 4; ++k)
        bytes.push_back(static_cast<char>(count >> (8 * k)));
    return bytes;
}

std::string PlyWithUnusedPoints(const std::string& extraPoints, int extraCount)
{
    return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(3 + extraCount) +
        "\nproperty float x\nproperty float y\nproperty float z\nelement face 1\n"
        "property list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n" +
        extraPoints + "3 0 1 2\n";
}

// Binary little-endian: a triangle, then an infinite and a NaN point that no face uses.
std::string BinaryPlyWithUnusedPoints()
{
    std::string bytes = "ply\nformat binary_little_endian 1.0\nelement vertex 5\nproperty float x\n"
                        "property float y\nproperty float z\nelement face 1\n"
                        "property list uchar int vertex_indices\nend_header\n";
    const float points[5][3] = {{0, 0, 0},
                                {1, 0, 0},
                                {0, 1, 0},
                                {std::numeric_limits<float>::infinity(), 0, 0},
                                {0, 0, std::numeric_limits<float>::quiet_NaN()}};
    bytes.append(reinterpret_cast<const char*>(points), sizeof points);
    const int32_t corners[3] = {0, 1, 2};
    bytes.push_back(3);
    bytes.append(reinterpret_cast<const char*>(corners), sizeof corners);
    return bytes;
}

class OvHostileInputTest : public testing::Test
{
protected:
    std::string PathOf(const std::string& name) const { return folder / name; }

    // Reads the file through the filer of its extension; the message of the
    // failure as the user sees it, or "" on success.
    std::string Read(const std::string& path, OvMeshModel& model) const
    {
        OvMeshFiler* filer = registry.FindByExtension(std::filesystem::path(path).extension().string().substr(1));
        if (filer == nullptr)
            return "no filer";
        try {
            filer->Read(path, model);
            return "";
        } catch (const OvMeshFilerException& e) {
            return e.ErrorMessage();
        } catch (const OvFileException& e) {
            return e.what();
        }
    }

    OvTestFolder folder;
    const OvMeshFilerRegistry registry;
};

TEST_F(OvHostileInputTest, EachFileReadsAsASoundReaderReadsIt)
{
    struct Case
    {
        const char* name; // a fixture of tests/data/hostile, or a file written here
        std::string bytes; // the file's bytes when written here
        size_t vertices;
        size_t facets;
        const char* message; // "" = reads
    };
    const char* const kNone = "";
    const Case cases[] = {
        {"stl_ascii_blank_line_truncates.stl", kNone, 9, 3, ""},
        {"stl_binary_solid_header_trailing_bytes.stl", kNone, 5, 2, ""},
        {"obj_cr_line_ends.obj", kNone, 3, 1, ""},
        {"off_negative_corner_count.off", kNone, 3, 0, "Invalid file format. (Line:6)"},
        {"ply_face_index_out_of_range_msg.ply", kNone, 3, 1, "Invalid file format."},
        // ASCII STL: a facet with a corner that is no finite float is refused, and reading goes on.
        {"nan.stl", ThreeFacetsWithMiddleCorner("nan 0 0"), 6, 2, ""},
        {"minus-inf.stl", ThreeFacetsWithMiddleCorner("10 -INF 0"), 6, 2, ""},
        {"beyond-float.stl", ThreeFacetsWithMiddleCorner("10 0 1e39"), 6, 2, ""},
        {"finite-after-all.stl", ThreeFacetsWithMiddleCorner("10 0 1e38"), 9, 3, ""},
        // "solid" binary files with bytes past their records: binary when the count fits, else no STL.
        {"solid-binary-count-too-large.stl", SolidBinaryHeader(5) + std::string(60, '\n'), 0, 0,
         "Invalid file format."},
        {"solid-binary-empty-and-trailing.stl", SolidBinaryHeader(0) + "\x01\x02", 0, 0, ""},
        // OBJ: a lone CR ends a line, CR LF is one line end, CR CR LF two.
        {"mixed-line-ends.obj", "v 0 0 0\r\nv 1 0 0\rv 0 1 0\r\r\nf 1 2 3\r", 3, 1, ""},
        // OFF: every negative or unreadable corner count is the format error.
        {"minus-one-corner.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n-1\n", 3, 0, "Invalid file format. (Line:6)"},
        // Points that are not finite enter no mesh, used by a face or not.
        {"unused-nan.ply", PlyWithUnusedPoints("nan 0 0\n0 nan 0\n", 2), 3, 1, ""},
        {"unused-inf.ply", BinaryPlyWithUnusedPoints(), 3, 1, ""},
        {"used-nan.obj", "v 0 0 0\nv 1 0 0\nv nan 1 0\nv 0 1 0\nf 1 2 3\nf 1 2 4\n", 3, 1, ""},
        {"nan.off", "OFF\n4 1 0\n0 0 0\n1 0 0\nnan 1 0\n0 1 0\n3 0 1 3\n", 2, 0, "Invalid file format. (Line:5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = kHostile + c.name;
        if (!c.bytes.empty()) {
            path = PathOf(c.name);
            WriteFileBytes(path, c.bytes);
        }
        OvMeshModel model;
        EXPECT_EQ(Read(path, model), c.message);
        EXPECT_EQ(model.mesh.VertexCount(), c.vertices);
        EXPECT_EQ(model.mesh.FacetCount(), c.facets);
        for (size_t i = 0; i < model.mesh.VertexCount(); ++i)
            EXPECT_TRUE(IsFinite(model.mesh.Vertex(i))) << i;
    }
}

// A PLY or 3DS file whose unused points are NaN or infinite gives a mesh that the
// OFF writer writes with finite numbers only.
TEST_F(OvHostileInputTest, UnusedNonFinitePointsNeverReachAWrittenFile)
{
    OvMesh3d withNan;
    withNan.AddTriangle({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    withNan.AddTriangle({{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}});
    // The mesh cannot take such points; a file written from it behind its back can.
    withNan.Vertex(3).x = std::numeric_limits<float>::quiet_NaN();
    withNan.Vertex(4).y = std::numeric_limits<float>::infinity();
    OvMeshFiler* tds = registry.FindByExtension("3ds");
    ASSERT_TRUE(tds->WriteMesh(withNan, PathOf("nan.3ds")));
    WriteFileBytes(PathOf("nan.ply"), BinaryPlyWithUnusedPoints());

    // The 3DS file keeps the finite corner of the refused second triangle.
    for (const auto& [name, vertices] : {std::pair {"nan.3ds", 4u}, std::pair {"nan.ply", 3u}}) {
        SCOPED_TRACE(name);
        OvMeshModel model;
        ASSERT_EQ(Read(PathOf(name), model), "");
        EXPECT_EQ(model.mesh.FacetCount(), 1u);
        EXPECT_EQ(model.mesh.VertexCount(), vertices);
        const std::string off = PathOf("back.off");
        ASSERT_TRUE(OvMeshOffFiler().WriteMesh(model.mesh, off));
        const std::string text = ReadFileBytes(off);
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    }
}

// A FIFO without a writer, /dev/zero and a folder are refused at once with the
// reader's open error; a symbolic link to a regular file reads. Each read runs in
// a child with an alarm, so a reader that waits or reads without end fails the
// test instead of hanging it.
TEST_F(OvHostileInputTest, OnlyRegularFilesAreRead)
{
    const std::string fifo = PathOf("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(PathOf("folder"));
    WriteFileBytes(PathOf("real.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    struct Case
    {
        const char* extension;
        const char* openError;
    };
    const Case cases[] = {
        {"obj", "Can not open file."},  {"stl", "Can not open file."}, {"off", "Can not open file."},
        {"ply", "Unable to open file"}, {"3ds", "Can not open file."}, {"3dm", nullptr},
    };
    for (const Case& c : cases) {
        for (const std::string& target : {fifo, std::string("/dev/zero"), PathOf("folder")}) {
            SCOPED_TRACE(std::string(c.extension) + " at " + target);
            const std::string path = PathOf(std::string("link.") + c.extension);
            std::filesystem::remove(path);
            std::filesystem::create_symlink(target, path);
            int pipeEnds[2];
            ASSERT_EQ(pipe(pipeEnds), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                alarm(10);
                OvMeshModel model;
                const std::string message = Read(path, model);
                (void)!write(pipeEnds[1], message.data(), message.size());
                _exit(0);
            }
            close(pipeEnds[1]);
            std::string message;
            char buffer[256];
            ssize_t n;
            while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
                message.append(buffer, static_cast<size_t>(n));
            close(pipeEnds[0]);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << "the reader did not return";
            if (c.openError != nullptr)
                EXPECT_EQ(message, c.openError);
            else
                EXPECT_FALSE(message.empty());
        }
    }
    OvMeshModel model;
    const std::string link = PathOf("link-to-real.obj");
    std::filesystem::create_symlink(PathOf("real.obj"), link);
    EXPECT_EQ(Read(link, model), "");
    EXPECT_EQ(model.mesh.FacetCount(), 1u);
}

} // namespace
