// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "OvMeshFiler.h"
#include "OvReadMessage.h"

namespace {

// The line number, when given, is appended as " (Line:N)", and what() returns the same text as
// ErrorMessage.
TEST(OvMeshFilerException, MessageWithAndWithoutLine)
{
    EXPECT_EQ(OvMeshFilerException("Can not open file.").ErrorMessage(), "Can not open file.");
    EXPECT_EQ(OvMeshFilerException("Invalid file format.", 7).ErrorMessage(), "Invalid file format. (Line:7)");
    EXPECT_STREQ(OvMeshFilerException("Invalid file format.", 7).what(), "Invalid file format. (Line:7)");
}

TEST(OvMeshFilerException, GetErrorMessageFillsTheBuffer)
{
    struct Case
    {
        std::string message;
        size_t size;
        std::string copied;
    };
    // Each row gives the text expected in a buffer of size bytes: at most size - 1 bytes of the
    // message, cut only between whole UTF-8 characters, so size 4 leaves room for 3 bytes but
    // copies just "Fl" because the ü takes two.
    const Case cases[] = {
        {"Invalid file format.", 10, "Invalid f"},
        {"Short", 10, "Short"},
        {"Fl\xC3\xBCgel", 4, "Fl"}, // the two-byte character is not cut in two
        {"Fl\xC3\xBCgel", 5, "Fl\xC3\xBC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_TRUE(OvMeshFilerException(c.message).GetErrorMessage(buffer, c.size));
        EXPECT_EQ(std::string(buffer), c.copied);
        // The bytes after the copied text up to size are zeroed, and buffer[c.size], still 'X',
        // shows that nothing was written past size.
        for (size_t k = c.copied.size(); k < c.size; ++k)
            EXPECT_EQ(buffer[k], '\0');
        EXPECT_EQ(buffer[c.size], 'X');
    }
    // With size 0 the call still succeeds and writes nothing at all.
    char untouched = 'X';
    EXPECT_TRUE(OvMeshFilerException("x").GetErrorMessage(&untouched, 0));
    EXPECT_EQ(untouched, 'X');
}

// Records which operation Read chose.
class RecordingFiler : public OvMeshFiler
{
public:
    // Sets the base class flags that Read consults.
    RecordingFiler(bool reads, bool groups)
    {
        canRead = reads;
        supportsGroups = groups;
    }
    bool ReadGroups(const std::string&, OvMeshModel&) override
    {
        called = "groups";
        return true;
    }
    bool ReadMesh(const std::string&, OvMesh3d& mesh) override
    {
        called = "mesh";
        target = &mesh;
        // Returning false shows that Read passes ReadMesh's result through.
        return false;
    }
    std::string called;
    OvMesh3d* target = nullptr;
};

// Both flags choose ReadGroups, canRead alone chooses ReadMesh on model.mesh, and without canRead
// Read throws with line -1 before calling either.
TEST(OvMeshFiler, ReadChoosesByTheFlags)
{
    OvMeshModel model;
    RecordingFiler groups(true, true), mesh(true, false), none(false, true);
    EXPECT_TRUE(groups.Read("x", model));
    EXPECT_EQ(groups.called, "groups");
    EXPECT_FALSE(mesh.Read("x", model));
    EXPECT_EQ(mesh.called, "mesh");
    EXPECT_EQ(mesh.target, &model.mesh);
    const OvMeshFilerException e = FilerExceptionOf([&] { none.Read("x", model); });
    EXPECT_EQ(e.ErrorMessage(), "Operation is not supported.");
    EXPECT_EQ(e.line, -1);
    EXPECT_EQ(none.called, "");
}

// The base class throws for each read and write operation.
TEST(OvMeshFiler, BaseOperationsAreNotSupported)
{
    OvMeshFiler base;
    OvMeshModel model;
    EXPECT_THROW(base.ReadGroups("x", model), OvMeshFilerException);
    EXPECT_THROW(base.ReadMesh("x", model.mesh), OvMeshFilerException);
    EXPECT_THROW(base.WriteGroups(model, "x"), OvMeshFilerException);
    EXPECT_THROW(base.WriteMesh(model.mesh, "x"), OvMeshFilerException);
}

} // namespace
