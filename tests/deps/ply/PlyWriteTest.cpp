// SPDX-License-Identifier: MIT
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "PlyTestSupport.h"

namespace {

using plytest::CloseAndThrow;
using plytest::Messages;
using plytest::RecordError;
using plytest::Thrown;

class PlyWrite : public plytest::PlyTest
{};

// Writes the filer's header (a comment, float32 x y z, an int32 list) and a
// 3-vertex, 1-face body into a handle the library made, and closes it.
bool WriteTriangleBody(p_ply ply)
{
    if (ply == nullptr)
        return false;
    // The && chain stops at the first failing call, so a rejected header step leaves ok false and
    // skips the rest of the header.
    bool ok = ply_add_comment(ply, "created by kestrano application") && ply_add_element(ply, "vertex", 3) &&
        ply_add_scalar_property(ply, "x", PLY_FLOAT32) && ply_add_scalar_property(ply, "y", PLY_FLOAT32) &&
        ply_add_scalar_property(ply, "z", PLY_FLOAT32) && ply_add_element(ply, "face", 1) &&
        ply_add_list_property(ply, "vertex_indices", PLY_INT32, PLY_INT32) && ply_write_header(ply);
    // Nine float32 coordinates, three per vertex, then the face's list: its length 3 followed by
    // indices 0, 1 and 2, thirteen values in all. The values probe float32 rounding, as with 0.1
    // and 1e20, and the sign of -0.0.
    const double values[] = {0, 0.1, -1.5, 1234567, 1e-7, 3.14159265, 1.23456789e-5, 1e20, -0.0, 3, 0, 1, 2};
    // Once ok is false, && skips every remaining write, so the first failure ends the body.
    for (const double v : values)
        ok = ok && ply_write(ply, v);
    // ply_close is evaluated before ok, so the handle is released even when an earlier step
    // failed.
    return ply_close(ply) && ok;
}

bool WriteTriangle(const std::string& path, e_ply_storage_mode mode)
{
    // A failed create yields a null handle, which WriteTriangleBody turns into false instead of
    // using it.
    return WriteTriangleBody(ply_create(path.c_str(), mode, RecordError, 0, nullptr));
}

// The %s is the only placeholder; TriangleHeader swaps the format word in with string replacement.
const char* const kTriangleHeader = "ply\nformat %s 1.0\ncomment created by kestrano application\n"
                                    "element vertex 3\nproperty float32 x\nproperty float32 y\nproperty float32 z\n"
                                    "element face 1\nproperty list int32 int32 vertex_indices\nend_header\n";

std::string TriangleHeader(const std::string& format)
{
    std::string header = kTriangleHeader;
    // find gives the position of the two-character %s, which replace overwrites with the whole
    // format word, such as "ascii" or "binary_little_endian".
    header.replace(header.find("%s"), 2, format);
    return header;
}

TEST_F(PlyWrite, AsciiGoldenFile)
{
    const std::string path = folder / "a.ply";
    ASSERT_TRUE(WriteTriangle(path, PLY_ASCII));
    EXPECT_TRUE(Messages().empty());
    // Each float32 is printed with nine significant digits of its stored float value, so 0.1 comes
    // back as 0.100000001 and 1e20 as 1.00000002e+20, while -0.0 keeps its sign. Each instance
    // ends with a space before its newline.
    EXPECT_EQ(
        ReadFileBytes(path),
        TriangleHeader("ascii") +
            "0 0.100000001 -1.5 \n1234567 1.00000001e-07 3.14159274 \n1.23456794e-05 1.00000002e+20 -0 \n3 0 1 2 \n");
}

template <typename T> std::string LittleEndian(T value)
{
    std::string bytes(sizeof(T), '\0');
    // The object representation of value, sizeof(T) bytes, such as four for a float or an int32_t.
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

TEST_F(PlyWrite, BinaryLittleEndianGoldenFile)
{
    const std::string path = folder / "b.ply";
    ASSERT_TRUE(WriteTriangle(path, PLY_LITTLE_ENDIAN));
    std::string expected = TriangleHeader("binary_little_endian");
    // The same values rounded to float32 and written as raw bytes with no separators, then the
    // list length and indices as int32.
    for (const float v : {0.0f, 0.1f, -1.5f, 1234567.0f, 1e-7f, 3.14159265f, 1.23456789e-5f, 1e20f, -0.0f})
        expected += LittleEndian(v);
    for (const int32_t v : {3, 0, 1, 2})
        expected += LittleEndian(v);
    EXPECT_EQ(ReadFileBytes(path), expected);
}

// Writes one element "e" of `count` instances with one property of the given type.
struct SingleProperty
{
    p_ply ply = nullptr;

    // Setup failures are only recorded as test failures; ply keeps whatever ply_create returned,
    // possibly null.
    SingleProperty(const std::string& path, e_ply_storage_mode mode, e_ply_type type, long count = 1)
    {
        ply = ply_create(path.c_str(), mode, RecordError, 0, nullptr);
        EXPECT_TRUE(ply && ply_add_element(ply, "e", count) && ply_add_scalar_property(ply, "a", type) &&
                    ply_write_header(ply));
    }
};

TEST_F(PlyWrite, ValuesAreRangeCheckedAndAFailedValueDoesNotAdvance)
{
    // Each case feeds one value the type cannot hold, then one it can, into a single-instance
    // element, and checks the one message and the exact body.
    struct Case
    {
        e_ply_type type;
        e_ply_storage_mode mode;
        double bad;
        double good;
        const char* message;
        std::string body; // the whole body after the header
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 127.5 exceeds int8's top of 127, and -0.9 is refused for uint8 even though it would truncate
    // to 0. The accepted values show truncation toward zero, 2.7 giving 2 and -2.7 giving -2, and
    // -128.5 + 0.5 is exactly -128. 1e39 is beyond float32's range, while 1e38 is stored as the
    // nearest float32 and printed as 9.99999968e+37.
    const Case cases[] = {
        {PLY_INT8, PLY_ASCII, 127.5, -128.5 + 0.5, "Failed writing a of e 0 (ascii output: int8)", "-128 \n"},
        {PLY_CHAR, PLY_ASCII, 128, 2.7, "Failed writing a of e 0 (ascii output: char)", "2 \n"},
        {PLY_UINT8, PLY_ASCII, -0.9, 255, "Failed writing a of e 0 (ascii output: uint8)", "255 \n"},
        {PLY_UIN32, PLY_ASCII, nan, 4294967295.0, "Failed writing a of e 0 (ascii output: uint32)", "4294967295 \n"},
        {PLY_INT32, PLY_ASCII, 2147483648.0, -2.7, "Failed writing a of e 0 (ascii output: int32)", "-2 \n"},
        {PLY_FLOAT32, PLY_ASCII, 1e39, 1e38, "Failed writing a of e 0 (ascii output: float32)", "9.99999968e+37 \n"},
        {PLY_FLOAT, PLY_BIG_ENDIAN, inf, 1.0, "Failed writing a of e 0 (reverse binary output: float)",
         std::string("\x3f\x80\x00\x00", 4)},
        {PLY_DOUBLE, PLY_LITTLE_ENDIAN, -inf, 0.0, "Failed writing a of e 0 (binary output: double)",
         std::string(8, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Messages().clear();
        const std::string path = folder / "r.ply";
        SingleProperty file(path, c.mode, c.type);
        // The rejected value gives a message naming property a of instance 0 and returns 0.
        EXPECT_EQ(ply_write(file.ply, c.bad), 0);
        // The accepted value still lands in instance 0 because the failed write did not move the
        // position forward, so the body holds exactly one value and the close finds the element
        // complete.
        EXPECT_EQ(ply_write(file.ply, c.good), 1);
        EXPECT_EQ(ply_close(file.ply), 1);
        EXPECT_EQ(Messages(), (std::vector<std::string> {c.message}));
        const std::string bytes = ReadFileBytes(path);
        // "end_header\n" is 11 characters long, so bodyStart is the first byte after the header.
        const size_t bodyStart = bytes.find("end_header\n") + 11;
        EXPECT_EQ(bytes.substr(bodyStart), c.body);
    }
}

// Writes the triangle file through the caller's stream, which stays open.
bool WriteTriangleTo(FILE* stream, e_ply_storage_mode mode)
{
    // ply_create_to_file takes the caller's FILE; the test below shows that ply_close leaves it
    // open.
    return WriteTriangleBody(ply_create_to_file(stream, mode, RecordError, 0, nullptr));
}

TEST_F(PlyWrite, CallersStreamIsFlushedAndLeftOpen)
{
    char* text = nullptr;
    size_t size = 0;
    // open_memstream collects everything written into a heap buffer, which text and size describe
    // once the stream is closed.
    FILE* stream = open_memstream(&text, &size);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(WriteTriangleTo(stream, PLY_ASCII));
    // A successful write after the library's close shows that the library did not close the
    // stream.
    EXPECT_EQ(std::fputs("still open", stream), 1);
    ASSERT_EQ(std::fclose(stream), 0);
    const std::string path = folder / "same.ply";
    ASSERT_TRUE(WriteTriangle(path, PLY_ASCII));
    // The stream holds the same bytes as a file written by path, followed by the text written
    // after the close, so all of the library's output reached the stream before ply_close
    // returned.
    EXPECT_EQ(std::string(text, size), ReadFileBytes(path) + "still open");
    std::free(text);

    // Writes to /dev/full fail for lack of space; for this small file the failure is reported only
    // at the close.
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(WriteTriangleTo(full, PLY_LITTLE_ENDIAN));
    EXPECT_EQ(Messages().back(), "Error closing up");
    std::fclose(full);
}

TEST_F(PlyWrite, EmptyElementsAreSkippedAndCountsAreEnforced)
{
    const std::string path = folder / "e.ply";
    p_ply ply = ply_create(path.c_str(), PLY_ASCII, RecordError, 0, nullptr);
    // Element none has zero instances, so nothing of it appears in the body. e has two instances,
    // each a list with a uchar length and int16 items.
    ASSERT_TRUE(ply && ply_add_element(ply, "none", 0) && ply_add_scalar_property(ply, "p", PLY_UINT8) &&
                ply_add_element(ply, "e", 2) && ply_add_list_property(ply, "l", PLY_UCHAR, PLY_INT16) &&
                ply_write_header(ply));
    // 2 starts a list of two items, -7 and 300; 0 is the second instance's empty list, so four
    // values complete the body.
    for (const double v : {2.0, -7.0, 300.0, 0.0})
        EXPECT_EQ(ply_write(ply, v), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ply_write(ply, 1.0), 0); // one value beyond the declared body
    EXPECT_EQ(Messages(), (std::vector<std::string> {"Invalid arguments"}));
    EXPECT_EQ(ply_close(ply), 1);
    const std::string bytes = ReadFileBytes(path);
    EXPECT_EQ(bytes.substr(bytes.find("end_header\n") + 11), "2 -7 300 \n0 \n");
}

TEST_F(PlyWrite, CloseReportsWhatIsMissingOrCannotBeWritten)
{
    // Too few values: the file is incomplete.
    SingleProperty shortFile(folder / "s.ply", PLY_LITTLE_ENDIAN, PLY_INT32, 2);
    // Only one of the two declared int32 values is written, so the element is still incomplete at
    // the close.
    EXPECT_EQ(ply_write(shortFile.ply, 1), 1);
    EXPECT_EQ(ply_close(shortFile.ply), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string> {"Error closing up"}));
    // The close's message arrives with a null handle.
    EXPECT_EQ(plytest::MessageHadHandle(), (std::vector<bool> {false}));

    // A small file on a full disk: every byte sits in a buffer until the close.
    for (const e_ply_storage_mode mode : {PLY_ASCII, PLY_LITTLE_ENDIAN}) {
        SCOPED_TRACE(mode);
        Messages().clear();
        EXPECT_FALSE(WriteTriangle("/dev/full", mode));
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back(), "Error closing up");
    }
}

TEST_F(PlyWrite, LargeBodyOnAFullDiskFailsWhileWriting)
{
    // 100,000 doubles make an 800,000-byte body; the test expects some writes to fail before the
    // close.
    SingleProperty file("/dev/full", PLY_LITTLE_ENDIAN, PLY_DOUBLE, 100000);
    ASSERT_NE(file.ply, nullptr);
    int failures = 0;
    for (int i = 0; i < 100000; ++i)
        failures += ply_write(file.ply, i) == 0;
    EXPECT_GT(failures, 0);
    // The close still fails, with the same message as a small file.
    EXPECT_EQ(ply_close(file.ply), 0);
    EXPECT_EQ(Messages().back(), "Error closing up");
}

TEST_F(PlyWrite, InvalidHeaderDescriptions)
{
    const std::string path = folder / "i.ply";
    p_ply ply = ply_create(path.c_str(), PLY_ASCII, RecordError, 0, nullptr);
    ASSERT_NE(ply, nullptr);
    EXPECT_EQ(ply_add_scalar_property(ply, "x", PLY_FLOAT), 0); // no element yet
    // A negative instance count is refused.
    EXPECT_EQ(ply_add_element(ply, "v", -1), 0);
    // A name containing a space is refused, as the PLY header separates its words by whitespace.
    EXPECT_EQ(ply_add_element(ply, "two words", 1), 0);
    // A 256-character name is refused.
    EXPECT_EQ(ply_add_element(ply, std::string(256, 'n').c_str(), 1), 0);
    EXPECT_EQ(ply_add_element(ply, "v", 1), 1);
    // PLY_LIST is not a scalar type, and it cannot be a list's length type either.
    EXPECT_EQ(ply_add_scalar_property(ply, "x", PLY_LIST), 0);
    EXPECT_EQ(ply_add_list_property(ply, "l", PLY_LIST, PLY_INT), 0);
    // A line break inside a comment is refused.
    EXPECT_EQ(ply_add_comment(ply, "line\nbreak"), 0);
    EXPECT_EQ(ply_add_comment(ply, nullptr), 0);
    EXPECT_EQ(ply_add_obj_info(ply, std::string(1024, 'c').c_str()), 0);
    EXPECT_EQ(ply_write(ply, 1.0), 0); // before the header
    // Each of the ten refused calls above gives exactly one message, and the final file shows none
    // of them changed the header.
    EXPECT_EQ(Messages(), std::vector<std::string>(10, "Invalid arguments"));
    EXPECT_EQ(ply_add_obj_info(ply, "info"), 1);
    EXPECT_EQ(ply_add_comment(ply, "after"), 1);
    // The two list types are ignored for a scalar property: the header shows only float x.
    EXPECT_EQ(ply_add_property(ply, "x", PLY_FLOAT, PLY_LIST, PLY_LIST), 1);
    EXPECT_EQ(ply_write_header(ply), 1);
    // A second header write is refused once the header has been written.
    EXPECT_EQ(ply_write_header(ply), 0);
    EXPECT_EQ(ply_write(ply, 1.0), 1);
    EXPECT_EQ(ply_close(ply), 1);
    // obj_info lines follow every comment, whatever the order they were added in.
    EXPECT_EQ(ReadFileBytes(path),
              "ply\nformat ascii 1.0\ncomment after\nobj_info info\nelement v 1\nproperty float x\n"
              "end_header\n1 \n");
}

TEST_F(PlyWrite, ErrorCallbackMayCloseAndThrowWithOneMessage)
{
    // The handle is null here, so the callback only records the message and throws out of
    // ply_create; the creation message is the only one.
    EXPECT_THROW(ply_create((folder / "no/such/folder.ply").c_str(), PLY_ASCII, CloseAndThrow, 0, nullptr), Thrown);
    EXPECT_EQ(Messages(), (std::vector<std::string> {"Unable to create file"}));

    // A failed value on an incomplete file: the callback's close releases the
    // handle without a second "Error closing up".
    Messages().clear();
    const std::string path = folder / "t.ply";
    p_ply ply = ply_create(path.c_str(), PLY_ASCII, CloseAndThrow, 0, nullptr);
    ASSERT_TRUE(ply && ply_add_element(ply, "e", 2) && ply_add_scalar_property(ply, "a", PLY_UINT8) &&
                ply_write_header(ply));
    // 256 is outside uint8's range. The callback closes a handle whose element still lacks both
    // instances, then throws.
    EXPECT_THROW(ply_write(ply, 256), Thrown);
    EXPECT_EQ(Messages(), (std::vector<std::string> {"Failed writing a of e 0 (ascii output: uint8)"}));
}

TEST_F(PlyWrite, EveryTypeRoundTripsThroughTheReaderInEveryMode)
{
    // Eight sized type names, then eight more names listed in the same order of ranges.
    const e_ply_type types[] = {PLY_INT8,    PLY_UINT8,   PLY_INT16, PLY_UINT16, PLY_INT32, PLY_UIN32,
                                PLY_FLOAT32, PLY_FLOAT64, PLY_CHAR,  PLY_UCHAR,  PLY_SHORT, PLY_USHORT,
                                PLY_INT,     PLY_UINT,    PLY_FLOAT, PLY_DOUBLE};
    // Each row holds the lowest and highest value for one of the first eight types. The float rows
    // use values the test expects to read back unchanged in every mode.
    const double limits[][2] = {
        {-128, 127},       {0, 255},    {-32768, 32767}, {0, 65535}, {-2147483648.0, 2147483647},
        {0, 4294967295.0}, {-0.5, 1e6}, {-1e300, 0.25}};
    for (const e_ply_storage_mode mode : {PLY_ASCII, PLY_LITTLE_ENDIAN, PLY_BIG_ENDIAN}) {
        const std::string path = folder / "all.ply";
        p_ply ply = ply_create(path.c_str(), mode, RecordError, 0, nullptr);
        ASSERT_TRUE(ply && ply_add_element(ply, "e", 2));
        for (const e_ply_type t : types) {
            // Property names come from each type's numeric value, so every name is unique and can
            // be given again to the read callback.
            const std::string name = "p" + std::to_string(t);
            ASSERT_TRUE(ply_add_scalar_property(ply, name.c_str(), t));
        }
        ASSERT_TRUE(ply_write_header(ply));
        for (int instance = 0; instance < 2; ++instance)
            for (const e_ply_type t : types)
                ASSERT_TRUE(ply_write(ply, limits[t % 8][instance]));
        ASSERT_EQ(ply_close(ply), 1);

        // Reading goes through the library's reader with the same recording callback, so any read
        // error shows up in Messages.
        p_ply in = ply_open(path.c_str(), RecordError, 0, nullptr);
        ASSERT_TRUE(in && ply_read_header(in));
        std::vector<double> values;
        // The user data is the values vector; returning 1 lets the read go on.
        const auto collect = [](p_ply_argument argument) {
            void* pdata = nullptr;
            ply_get_argument_user_data(argument, &pdata, nullptr);
            static_cast<std::vector<double>*>(pdata)->push_back(ply_get_argument_value(argument));
            return 1;
        };
        e_ply_type readType {};
        // The check starts at the first property of the first element and moves through each
        // property's declared type in turn.
        p_ply_property property = ply_get_next_property(ply_get_next_element(in, nullptr), nullptr);
        for (const e_ply_type t : types) {
            ASSERT_TRUE(ply_get_property_info(property, nullptr, &readType, nullptr, nullptr));
            EXPECT_EQ(readType, t);
            property = ply_get_next_property(ply_get_next_element(in, nullptr), property);
            // Every property's callback appends to the same vector, so the values come out
            // instance by instance in property order.
            ply_set_read_cb(in, "e", ("p" + std::to_string(t)).c_str(), collect, &values, 0);
        }
        ASSERT_EQ(ply_read(in), 1);
        ply_close(in);
        // Two instances of sixteen properties give 32 values.
        ASSERT_EQ(values.size(), 32u);
        for (size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " value " << i);
            // i % 16 picks the property and i / 16 the instance; for example, i = 17 is the second
            // type's upper limit.
            EXPECT_EQ(values[i], limits[types[i % 16] % 8][i / 16]);
        }
        EXPECT_TRUE(Messages().empty());
    }
}

} // namespace
