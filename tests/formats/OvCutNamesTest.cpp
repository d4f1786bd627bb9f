// SPDX-License-Identifier: MIT
// Group names that a format cuts short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OvFormatsTestSupport.h"
#include "OvMeshFilerRegistry.h"

namespace {

// Names that a format cuts short stay apart: each group reads back on its own.
TEST(OvCutNamesTest, GroupsStayApartIn3ds)
{
    OvMeshModel source;
    ReadObjFixture("group_names_roundtrip.obj", source);
    // "g with space" puts its facet in the groups "with" and "space".
    const std::vector<std::string> sourceNames {"Grüße", "LongGroupNameA", "LongGroupNameB", "space", "with"};
    ASSERT_EQ(source.GroupNames(), sourceNames);
    OvTestFolder folder;
    OvMeshFilerRegistry registry;
    OvMeshFiler& filer = *registry.FindByExtension("3ds");
    const std::string path = folder / "groups.3ds";
    ASSERT_TRUE(filer.WriteGroups(source, path));
    OvMeshModel back;
    ASSERT_TRUE(filer.ReadGroups(path, back));
    std::vector<std::string> named;
    for (const std::string& name : back.GroupNames())
        if (back.GroupMesh(name)->FacetCount() > 0) {
            named.push_back(name);
            EXPECT_EQ(back.GroupMesh(name)->FacetCount(), 1u) << name;
        }
    EXPECT_EQ(named, (std::vector<std::string> {"Grüße", "LongGrou", "LongGr~1", "space", "with"}));
}

} // namespace
