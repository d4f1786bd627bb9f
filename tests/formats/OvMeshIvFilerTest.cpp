// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <clocale>

#include "OvIndependentReaders.h"
#include "OvMeshIvFiler.h"

namespace {

// The header the writer puts before any mesh block. Block() strips exactly this many bytes from
// the empty-mesh file, so the check at the end of MeshLayout guards that slicing.
const std::string kHeader = "#Inventor V2.1 ascii \r\n \r\n";

// The whole file an empty mesh gives: the header and one mesh block without
// points or facets.
std::string EmptyMeshFile()
{
    return ReadFileBytes(std::string(OV_TEST_DATA) + "/iv/empty-mesh.iv");
}

// A mesh block: the empty mesh's block with the point and index lines in their
// lists.
std::string Block(const std::string& points, const std::string& indices)
{
    // Each insert searches the block again for its list opening, so inserting the indices first
    // leaves the point list's opening where find() will see it.
    std::string block = EmptyMeshFile().substr(kHeader.size());
    const std::string pointList = "point [  ", indexList = "coordIndex [ ";
    block.insert(block.find(indexList) + indexList.size(), indices);
    block.insert(block.find(pointList) + pointList.size(), points);
    return block;
}

using OvMeshIvFilerTest = OvFolderTest;

TEST_F(OvMeshIvFilerTest, MeshLayout)
{
    const std::string path = folder / "out.iv";
    OvMesh3d empty;
    ASSERT_TRUE(OvMeshIvFiler().WriteMesh(empty, path));
    EXPECT_EQ(ReadFileBytes(path), EmptyMeshFile());
    // Block() slices at kHeader.size(), so the empty-mesh file must really begin with kHeader for
    // the expected texts built from it to be right.
    EXPECT_EQ(EmptyMeshFile().substr(0, kHeader.size()), kHeader);

    OvMesh3d mesh;
    // The two triangles share the corners (0,0,0) and (0,-2,0.25). These are written once, so the
    // point list has four entries and the second facet is indexed 0, 2, 3.
    mesh.AddTriangle({{{0, 0, 0}, {1.5f, 0, 0}, {0, -2, 0.25f}}});
    mesh.AddTriangle({{{0, 0, 0}, {0, -2, 0.25f}, {-1, 0, 0}}});
    ASSERT_TRUE(OvMeshIvFiler().WriteMesh(mesh, path));
    EXPECT_EQ(ReadFileBytes(path),
              kHeader +
                  Block("      0.000000 0.000000 0.000000,\r\n"
                        "      1.500000 0.000000 0.000000,\r\n"
                        "      0.000000 -2.000000 0.250000,\r\n"
                        "      -1.000000 0.000000 0.000000,\r\n",
                        "      0, 1, 2, -1, \r\n"
                        "      0, 2, 3, -1, \r\n"));
}

// Each group's block numbers its own points from 0. Group "a" is written before "B", so the name
// order here is not plain byte order.
TEST_F(OvMeshIvFilerTest, GroupsInNameOrderWithLocalNumbering)
{
    OvMeshModel model;
    model.mesh.AddTriangle({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    model.mesh.AddTriangle({{{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}});
    model.Group("B")->AddParentFacet(0);
    model.Group("a")->AddParentFacet(1);
    const std::string path = folder / "groups.iv";
    ASSERT_TRUE(OvMeshIvFiler().WriteGroups(model, path));
    const std::string blockA = Block("      5.000000 0.000000 0.000000,\r\n"
                                     "      6.000000 0.000000 0.000000,\r\n"
                                     "      5.000000 1.000000 0.000000,\r\n",
                                     "      0, 1, 2, -1, \r\n");
    const std::string blockB = Block("      0.000000 0.000000 0.000000,\r\n"
                                     "      1.000000 0.000000 0.000000,\r\n"
                                     "      0.000000 1.000000 0.000000,\r\n",
                                     "      0, 1, 2, -1, \r\n");
    EXPECT_EQ(ReadFileBytes(path), kHeader + "Separator { \r\n " + blockA + blockB + "} \r\n");
}

TEST_F(OvMeshIvFilerTest, UncreatableFileAndReading)
{
    // uselocale with a null locale only reports the thread's current locale. The writer must leave
    // it as it found it, even when it throws.
    const locale_t before = uselocale(static_cast<locale_t>(0));
    OvMesh3d mesh;
    EXPECT_EQ(FilerExceptionOf([&] { OvMeshIvFiler().WriteMesh(mesh, folder / "no/such/folder.iv"); }).ErrorMessage(),
              "Can not write to file.");
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), before);
    // Reading an .iv file throws OvMeshFilerException.
    EXPECT_THROW(OvMeshIvFiler().ReadMesh(folder / "x.iv", mesh), OvMeshFilerException);
}

TEST_F(OvMeshIvFilerTest, CoinReadsTheTrianglesWeWrite)
{
    // The test is skipped when Coin is not installed.
    OV_NEED_READER(CoinAvailable(), "Coin (libcoin-dev)");
    OvMeshIvFiler filer;
    ExpectCoinReadsSceneWriter(filer, folder, "iv", 3);
}

} // namespace
