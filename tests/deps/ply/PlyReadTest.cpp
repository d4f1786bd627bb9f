// SPDX-License-Identifier: MIT
#include <cfloat>
#include <cmath>
#include <cstdint>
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

// One value delivered to a read callback: the element and instance, the property, the list length
// and value index (-1 for a list's length), the value as a double, and the idata given when the
// callback was set.
struct Event
{
    std::string element;
    long instance;
    std::string property;
    long length;
    long valueIndex;
    double value;
    long idata;
};

// Read callback that asks the argument for each coordinate of the value and appends an Event to
// the std::vector<Event> passed as pdata. Returning 1 lets the read go on.
int RecordValue(p_ply_argument argument)
{
    void* pdata = nullptr;
    long idata = 0;
    p_ply_element element = nullptr;
    p_ply_property property = nullptr;
    // Value-initialised, so no field stays undefined when a getter leaves it untouched.
    Event event {};
    ply_get_argument_user_data(argument, &pdata, &idata);
    ply_get_argument_element(argument, &element, &event.instance);
    ply_get_argument_property(argument, &property, &event.length, &event.valueIndex);
    const char* name = nullptr;
    ply_get_element_info(element, &name, nullptr);
    // Names are copied into std::string, so the events outlive the handle that owns the texts.
    event.element = name;
    ply_get_property_info(property, &name, nullptr, nullptr, nullptr);
    event.property = name;
    event.value = ply_get_argument_value(argument);
    event.idata = idata;
    static_cast<std::vector<Event>*>(pdata)->push_back(event);
    return 1;
}

// The three flags tell how far the read got: open, header, body.
struct ReadResult
{
    bool opened = false;
    bool header = false;
    bool body = false;
    std::vector<Event> events;
    std::vector<std::string> comments;
};

// Reads a file with a recording callback on every property (idata = its position
// in the element) and no callback on properties named "skip".
ReadResult ReadAll(const std::string& path)
{
    ReadResult result;
    // Opened with RecordError as the error callback, so every message lands in Messages().
    p_ply ply = ply_open(path.c_str(), RecordError, 0, nullptr);
    result.opened = ply != nullptr;
    if (ply == nullptr)
        return result;
    result.header = ply_read_header(ply) == 1;
    if (result.header) {
        // Each call takes the previous comment and returns the next one, or nullptr after the
        // last.
        for (const char* c = ply_get_next_comment(ply, nullptr); c != nullptr; c = ply_get_next_comment(ply, c))
            result.comments.emplace_back(c);
        for (p_ply_element e = ply_get_next_element(ply, nullptr); e != nullptr; e = ply_get_next_element(ply, e)) {
            const char* elementName = nullptr;
            ply_get_element_info(e, &elementName, nullptr);
            long position = 0;
            // position counts every property, bound or not: for x, skip, z the idata of z is 2.
            for (p_ply_property p = ply_get_next_property(e, nullptr); p != nullptr;
                 p = ply_get_next_property(e, p), ++position) {
                const char* propertyName = nullptr;
                ply_get_property_info(p, &propertyName, nullptr, nullptr, nullptr);
                if (std::string(propertyName) != "skip")
                    ply_set_read_cb(ply, elementName, propertyName, RecordValue, &result.events, position);
            }
        }
        // The body is read only after a good header. Once the handle exists, ply_close runs in
        // every case.
        result.body = ply_read(ply) == 1;
    }
    ply_close(ply);
    return result;
}

class PlyRead : public plytest::PlyTest
{};

TEST_F(PlyRead, HeaderGrammarAndMessages)
{
    // One character past the 255 that the "255-character word" case accepts.
    const std::string longWord(256, 'w');
    struct Case
    {
        const char* label;
        std::string bytes;
        std::string message; // empty: the file reads
    };
    // Shared tail: one element with one float, and the body value 5.
    const std::string body = "element v 1\nproperty float x\nend_header\n5\n";
    // The one-line case shows that header words may be parted by blanks as well as by line ends.
    // The empty and three-byte cases show that a missing magic and a short one give different
    // messages.
    const Case cases[] = {
        {"LF", "ply\nformat ascii 1.0\n" + body, ""},
        {"CR LF", "ply\r\nformat ascii 1.0\r\nelement v 1\r\nproperty float x\r\nend_header\r\n5\r\n", ""},
        {"one line", "ply format ascii 1.0 element v 1 property float x end_header 5", ""},
        {"empty file", "", "Unable to read magic number from file"},
        {"upper-case magic", "PLY\nformat ascii 1.0\n" + body, "Wrong magic number. Expected 'ply'"},
        {"byte-order mark", "\xEF\xBB\xBFply\nformat ascii 1.0\n" + body, "Wrong magic number. Expected 'ply'"},
        {"three bytes", "ply", "Wrong magic number. Expected 'ply'"},
        {"format 1.00", "ply\nformat ascii 1.00\n" + body, "Invalid file format"},
        {"comment first", "ply\ncomment a\nformat ascii 1.0\n" + body, "Invalid file format"},
        {"unknown format", "ply\nformat text 1.0\n" + body, "Invalid file format"},
        {"misspelt keyword", "ply\nformat ascii 1.0\nelemnt v 1\nend_header\n", "Unexpected token 'elemnt'"},
        {"property outside element", "ply\nformat ascii 1.0\nproperty float x\nend_header\n",
         "Unexpected token 'property'"},
        {"unknown type", "ply\nformat ascii 1.0\nelement v 1\nproperty float33 x\nend_header\n",
         "Unexpected token 'float33'"},
        {"list of lists", "ply\nformat ascii 1.0\nelement f 1\nproperty list list int i\nend_header\n",
         "Unexpected token 'list'"},
        {"count abc", "ply\nformat ascii 1.0\nelement v abc\nend_header\n", "Expected number got 'abc'"},
        {"count -3", "ply\nformat ascii 1.0\nelement v -3\nend_header\n", "Expected number got '-3'"},
        {"count 2abc", "ply\nformat ascii 1.0\nelement v 2abc\nend_header\n", "Expected number got '2abc'"},
        {"empty comment", "ply\nformat ascii 1.0\ncomment\n" + body, ""},
        {"255-character word", "ply\nformat ascii 1.0\nelement " + std::string(255, 'v') + " 0\nend_header\n", ""},
        {"256-character word", "ply\nformat ascii 1.0\nelement " + longWord + " 0\nend_header\n", "Word too long"},
        {"1023-character comment", "ply\nformat ascii 1.0\ncomment " + std::string(1023, 'c') + "\n" + body, ""},
        {"1024-character comment", "ply\nformat ascii 1.0\ncomment " + std::string(1024, 'c') + "\n" + body,
         "Line too long"},
        {"no end_header", "ply\nformat ascii 1.0\nelement v 1\nproperty float x\n", "Unexpected end of file"},
        {"ends after format", "ply\nformat", "Unexpected end of file"},
        {"ends after version", "ply\nformat ascii 1.0", "Unexpected end of file"},
    };
    // For each case, messages are cleared, the bytes are written to h.ply and the file is read in
    // full.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Messages().clear();
        const ReadResult result = ReadAll(folder.Write("h.ply", c.bytes));
        // The file always exists, so opening succeeds and every failure here belongs to the
        // header.
        ASSERT_TRUE(result.opened);
        if (c.message.empty()) {
            EXPECT_TRUE(result.header && result.body);
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_FALSE(result.header);
            ASSERT_EQ(Messages().size(), 1u); // one message per failure, never a cascade
            EXPECT_EQ(Messages()[0], c.message);
        }
    }
}

TEST_F(PlyRead, CommentsKeepLeadingBlanksAndDropLineEnds)
{
    // Written with CR LF line ends. The first comment keeps the two blanks after the separator,
    // and the bare "comment" yields an empty text.
    const ReadResult result = ReadAll(folder.Write(
        "c.ply", "ply\r\nformat ascii 1.0\r\ncomment   two blanks kept\r\ncomment\r\nelement v 0\r\nend_header\r\n"));
    ASSERT_TRUE(result.body);
    EXPECT_EQ(result.comments, (std::vector<std::string> {"  two blanks kept", ""}));
}

TEST_F(PlyRead, CallbackOrderAndUnboundPropertiesAreStillValidated)
{
    // x, skip and z belong to vertex, then a list belongs to face; skip has no callback.
    const std::string header = "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty uchar skip\n"
                               "property float z\nelement face 1\nproperty list uchar int vertex_index\nend_header\n";
    // Vertex 0 is "1 7 2": x = 1, skip = 7 (not reported) and z = 2. The face line "3 0 1 1" is a
    // list of length 3.
    const ReadResult result = ReadAll(folder.Write("order.ply", header + "1 7 2\n3 8 4\n3 0 1 1\n"));
    ASSERT_TRUE(result.body);
    // A scalar gives length 1 and value index 0. A list reports its length first with value index
    // -1, then each item with index 0 to length - 1, all with the list's idata.
    const std::vector<Event> expected = {
        {"vertex", 0, "x", 1, 0, 1, 0},           {"vertex", 0, "z", 1, 0, 2, 2},
        {"vertex", 1, "x", 1, 0, 3, 0},           {"vertex", 1, "z", 1, 0, 4, 2},
        {"face", 0, "vertex_index", 3, -1, 3, 0}, {"face", 0, "vertex_index", 3, 0, 0, 0},
        {"face", 0, "vertex_index", 3, 1, 1, 0},  {"face", 0, "vertex_index", 3, 2, 1, 0},
    };
    ASSERT_EQ(result.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Event& a = result.events[i];
        const Event& e = expected[i];
        EXPECT_EQ(a.element, e.element);
        EXPECT_EQ(a.instance, e.instance);
        EXPECT_EQ(a.property, e.property);
        EXPECT_EQ(a.length, e.length);
        EXPECT_EQ(a.valueIndex, e.valueIndex);
        EXPECT_EQ(a.value, e.value);
        EXPECT_EQ(a.idata, e.idata);
    }

    Messages().clear();
    // 300 does not fit the uchar skip. The read still fails and names skip, so properties without
    // a callback are parsed and checked too.
    const ReadResult bad = ReadAll(folder.Write("bad.ply", header + "1 300 2\n3 8 4\n3 0 1 1\n"));
    EXPECT_FALSE(bad.body);
    EXPECT_EQ(Messages(), (std::vector<std::string> {"Error reading 'skip' of 'vertex' number 0"}));
}

// A file with one element "e" of one instance holding property "a", in the given format, with the
// body appended raw.
std::string SingleValueFile(const char* format, const char* type, const std::string& value)
{
    return std::string("ply\nformat ") + format + " 1.0\nelement e 1\nproperty " + type + " a\nend_header\n" + value;
}

TEST_F(PlyRead, AsciiValuesAreRangeChecked)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* type;
        const char* text;
        bool ok;
        double value;
    };
    // Integers must fit their type exactly and be plain decimal, though leading zeros and one plus
    // sign are allowed. Floats take exponents, hexadecimal, infinities and NaN.
    const Case cases[] = {
        {"int8", "-128", true, -128},
        {"char", "127", true, 127},
        {"int8", "128", false, 0},
        {"uint8", "255", true, 255},
        {"uchar", "256", false, 0},
        {"uint8", "-1", false, 0},
        {"int16", "-32768", true, -32768},
        {"short", "32768", false, 0},
        {"uint16", "65535", true, 65535},
        {"ushort", "65536", false, 0},
        {"int32", "-2147483648", true, -2147483648.0},
        {"int", "2147483648", false, 0},
        {"uint32", "4294967295", true, 4294967295.0},
        {"uint", "4294967296", false, 0},
        {"uint", "-1", false, 0},
        {"int", "1.0", false, 0},
        {"int", "0x1", false, 0},
        {"int", "007", true, 7},
        {"int", "+5", true, 5},
        {"int", "+-5", false, 0},
        // Floats of any size arrive as the type holds them, as a binary body
        // delivers them: beyond the largest float32 is an infinity.
        {"float32", "1e39", true, inf},
        {"float32", "-1e39", true, -inf},
        {"float32", "3.4028235e38", true, FLT_MAX},
        {"float", "inf", true, inf},
        {"float", "-Infinity", true, -inf},
        {"float", "-3.5e2", true, -350},
        {"float", "0x1p3", true, 8},
        {"float", "nan", true, nan},
        {"float64", "1e308", true, 1e308},
        {"double", "1e309", true, inf},
        {"float", "1,5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        Messages().clear();
        const ReadResult result = ReadAll(folder.Write("v.ply", SingleValueFile("ascii", c.type, c.text)));
        EXPECT_EQ(result.body, c.ok);
        if (!c.ok) {
            EXPECT_EQ(Messages(), (std::vector<std::string> {"Error reading 'a' of 'e' number 0"}));
            continue;
        }
        ASSERT_EQ(result.events.size(), 1u);
        // NaN never equals itself, so it is checked with isnan.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(result.events[0].value));
        else
            EXPECT_EQ(result.events[0].value, c.value);
    }
}

// Copies the value's bytes as they lie in memory; bigEndian reverses their order.
template <typename T> std::string Bytes(T value, bool bigEndian)
{
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    if (bigEndian)
        bytes.assign(bytes.rbegin(), bytes.rend());
    return bytes;
}

TEST_F(PlyRead, BinaryValuesInBothByteOrders)
{
    struct Case
    {
        const char* type;
        // The captureless lambdas below convert to this plain function pointer.
        std::string (*encode)(double, bool);
        double value;
    };
    // Each value is an extreme of its type or, for floats, exact in the type. -1.5e-3f is a float
    // literal, so casting it back to float in encode loses nothing and the read-back equals it.
    const Case cases[] = {
        {"int8", [](double v, bool b) { return Bytes(static_cast<int8_t>(v), b); }, -128},
        {"uint8", [](double v, bool b) { return Bytes(static_cast<uint8_t>(v), b); }, 255},
        {"int16", [](double v, bool b) { return Bytes(static_cast<int16_t>(v), b); }, -32768},
        {"ushort", [](double v, bool b) { return Bytes(static_cast<uint16_t>(v), b); }, 65535},
        {"int32", [](double v, bool b) { return Bytes(static_cast<int32_t>(v), b); }, -2147483648.0},
        {"uint", [](double v, bool b) { return Bytes(static_cast<uint32_t>(v), b); }, 4294967295.0},
        {"float32", [](double v, bool b) { return Bytes(static_cast<float>(v), b); }, -1.5e-3f},
        {"double", [](double v, bool b) { return Bytes(v, b); }, 1.0 / 3.0},
    };
    for (const bool bigEndian : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.type) + (bigEndian ? " big" : " little"));
            Messages().clear();
            const char* format = bigEndian ? "binary_big_endian" : "binary_little_endian";
            const ReadResult result =
                ReadAll(folder.Write("b.ply", SingleValueFile(format, c.type, c.encode(c.value, bigEndian))));
            ASSERT_TRUE(result.body);
            ASSERT_EQ(result.events.size(), 1u);
            // Values arrive as double, and every case value is exact in double, so == is used.
            EXPECT_EQ(result.events[0].value, c.value);

            // One byte short: the value cannot be read.
            Messages().clear();
            // Dropping the first byte leaves one byte fewer than the type needs.
            const std::string cut = c.encode(c.value, bigEndian);
            EXPECT_FALSE(ReadAll(folder.Write("b.ply", SingleValueFile(format, c.type, cut.substr(1)))).body);
            EXPECT_EQ(Messages(), (std::vector<std::string> {"Error reading 'a' of 'e' number 0"}));
        }
    }
}

TEST_F(PlyRead, HeaderEndFindsTheBinaryBodyWhateverTheLineEnds)
{
    // Little-endian, the first body byte is 0x0D and the last is 0x0A, the CR and LF codes. A
    // reader that took a body byte for part of the header's line end would shift the value.
    const std::string value = Bytes(static_cast<int32_t>(0x0A0B0C0D), false);
    const std::string items = "element e 1\nproperty int a\n";
    const char* const variants[][2] = {
        {"ply\n", "end_header\n"},
        {"ply\r\n", "end_header\r\n"},
        {"ply\r\n", "end_header\n"}, // mixed: the body starts right after the LF
        {"ply\n", "end_header\r\n"}, // mixed: the CR LF pair is one line end
    };
    for (const auto& variant : variants) {
        // PrintToString escapes the CR and LF, so the trace stays readable.
        SCOPED_TRACE(testing::PrintToString(std::string(variant[0]) + variant[1]));
        const ReadResult result = ReadAll(folder.Write(
            "e.ply", std::string(variant[0]) + "format binary_little_endian 1.0\n" + items + variant[1] + value));
        ASSERT_TRUE(result.body);
        ASSERT_EQ(result.events.size(), 1u);
        EXPECT_EQ(result.events[0].value, 0x0A0B0C0D);
    }
}

TEST_F(PlyRead, ListLengthsAndEndsOfFile)
{
    const std::string header = "ply\nformat ascii 1.0\nelement e 1\nproperty list int int l\nend_header\n";
    struct Case
    {
        const char* body;
        const char* message;
    };
    // A negative length fails on the length itself, and a body ending inside the list gives end of
    // file. A bad item names its position counted from 1, so x as the third item is "value number
    // 3". Text after the last item is ignored, and a zero length reads.
    const Case cases[] = {
        {"-1\n", "Error reading 'l' of 'e' number 0"},
        {"3 1 2", "Unexpected end of file"},
        {"3 1 2 x", "Error reading value number 3 of 'l' of 'e' number 0"},
        {"3 1 2 3 trailing data is ignored", ""},
        {"0\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Messages().clear();
        const ReadResult result = ReadAll(folder.Write("l.ply", header + c.body));
        // Success is expected exactly when the case has no message.
        EXPECT_EQ(result.body, *c.message == '\0');
        if (*c.message != '\0') {
            EXPECT_EQ(Messages(), (std::vector<std::string> {c.message}));
        }
    }

    // A list whose length type is float is refused when the length 2.5 is read, not at the header.
    const std::string floatLength =
        "ply\nformat ascii 1.0\nelement e 1\nproperty list float int l\nend_header\n2.5 1 2\n";
    Messages().clear();
    EXPECT_FALSE(ReadAll(folder.Write("f.ply", floatLength)).body);
    EXPECT_EQ(Messages(), (std::vector<std::string> {"Error reading 'l' of 'e' number 0"}));
}

// Read callback that lets instance 0 through and returns 0 for instance 1, stopping the read
// there.
int StopAtSecond(p_ply_argument argument)
{
    long index = 0;
    ply_get_argument_element(argument, nullptr, &index);
    return index < 1 ? 1 : 0;
}

TEST_F(PlyRead, CallbackResultZeroAborts)
{
    const std::string path =
        folder.Write("a.ply", "ply\nformat ascii 1.0\nelement v 3\nproperty float x\nend_header\n1 2 3\n");
    p_ply ply = ply_open(path.c_str(), RecordError, 0, nullptr);
    ASSERT_NE(ply, nullptr);
    ASSERT_EQ(ply_read_header(ply), 1);
    // ply_set_read_cb returns the element's instance count, here 3, and 0 when the element or
    // property does not exist.
    EXPECT_EQ(ply_set_read_cb(ply, "v", "x", StopAtSecond, nullptr, 0), 3);
    EXPECT_EQ(ply_set_read_cb(ply, "v", "y", StopAtSecond, nullptr, 0), 0);
    EXPECT_EQ(ply_set_read_cb(ply, "face", "x", StopAtSecond, nullptr, 0), 0);
    // The zero return ends ply_read with 0 and one "Aborted by user" message.
    EXPECT_EQ(ply_read(ply), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string> {"Aborted by user"}));
    // The handle still closes normally after an abort.
    EXPECT_EQ(ply_close(ply), 1);
}

TEST_F(PlyRead, ElementCountsAreNotTruncated)
{
    // Billions of instances without properties hold nothing and take no time.
    const ReadResult empty = ReadAll(folder.Write(
        "e.ply", "ply\nformat ascii 1.0\nelement none 4000000000\nelement v 1\nproperty int a\nend_header\n7\n"));
    EXPECT_TRUE(empty.body);
    ASSERT_EQ(empty.events.size(), 1u);
    EXPECT_EQ(empty.events[0].value, 7);

    const std::string path =
        folder.Write("n.ply", "ply\nformat ascii 1.0\nelement v 4294967297\nproperty float x\nend_header\n");
    p_ply ply = ply_open(path.c_str(), RecordError, 0, nullptr);
    ASSERT_NE(ply, nullptr);
    ASSERT_EQ(ply_read_header(ply), 1);
    EXPECT_EQ(ply_set_read_cb(ply, "v", "x", RecordValue, nullptr, 0), 4294967297L);
    // Closing right after the header is allowed, and the body is never read.
    EXPECT_EQ(ply_close(ply), 1);
}

TEST_F(PlyRead, ErrorCallbackMayCloseAndThrow)
{
    // No handle exists yet when opening fails, so the callback sees none, as MessageHadHandle
    // records.
    EXPECT_THROW(ply_open((folder / "missing.ply").c_str(), CloseAndThrow, 0, nullptr), Thrown);
    EXPECT_EQ(Messages(), (std::vector<std::string> {"Unable to open file"}));
    EXPECT_EQ(plytest::MessageHadHandle(), (std::vector<bool> {false}));

    // One header failure (version 2.0) and one body failure (x where a float belongs).
    const std::string paths[] = {
        folder.Write("h.ply", "ply\nformat ascii 2.0\n"),
        folder.Write("b.ply", "ply\nformat ascii 1.0\nelement v 2\nproperty float x\nend_header\n1 x\n"),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Messages().clear();
        plytest::MessageHadHandle().clear();
        p_ply ply = ply_open(path.c_str(), CloseAndThrow, 0, nullptr);
        ASSERT_NE(ply, nullptr);
        // The handle is released by the callback; the leak checker of the sanitizer build sees any leak.
        EXPECT_THROW(ply_read_header(ply) && ply_read(ply), Thrown);
        EXPECT_EQ(Messages().size(), 1u);
        EXPECT_EQ(plytest::MessageHadHandle(), (std::vector<bool> {true}));
    }
}

} // namespace

namespace {

// Each element and property knows its place and texts remember the walk, so a
// header of many items is walked in linear time; the answers stay those of a
// search from the start, for any item asked about in any order.
TEST_F(PlyRead, HeaderWalksAnswerForAnyItemInAnyOrder)
{
    // The stream is opened here and handed to ply_open_from_file.
    FILE* stream = std::fopen(folder
                                  .Write("walk.ply",
                                         "ply\nformat ascii 1.0\ncomment one\ncomment two\ncomment three\n"
                                         "element a 0\nproperty int p\nproperty int q\n"
                                         "element b 0\nproperty int r\nend_header\n")
                                  .c_str(),
                              "rb");
    ASSERT_NE(stream, nullptr);
    p_ply ply = ply_open_from_file(stream, RecordError, 0, nullptr);
    ASSERT_TRUE(ply_read_header(ply));
    // a and b are the two elements in header order, and a third step gives nullptr.
    const p_ply_element a = ply_get_next_element(ply, nullptr);
    const p_ply_element b = ply_get_next_element(ply, a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ply_get_next_element(ply, b), nullptr);
    // p and q belong to a, and r belongs to b.
    const p_ply_property p = ply_get_next_property(a, nullptr);
    const p_ply_property q = ply_get_next_property(a, p);
    const p_ply_property r = ply_get_next_property(b, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(ply_get_next_property(a, q), nullptr);
    EXPECT_EQ(ply_get_next_property(b, p), nullptr); // a property of another element
    EXPECT_EQ(ply_get_next_property(a, r), nullptr);

    // Comments are walked the same way. A repeated or out-of-order question must give the same
    // answer as a walk from the start.
    const char* one = ply_get_next_comment(ply, nullptr);
    const char* two = ply_get_next_comment(ply, one);
    const char* three = ply_get_next_comment(ply, two);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(ply_get_next_comment(ply, three), nullptr);
    EXPECT_STREQ(ply_get_next_comment(ply, one), "two"); // asked again, out of order
    EXPECT_STREQ(ply_get_next_comment(ply, two), "three");
    // Texts are matched by address, not content: "one" has the same letters but is not the
    // handle's pointer.
    EXPECT_EQ(ply_get_next_comment(ply, "one"), nullptr); // not one of the handle's texts
    EXPECT_TRUE(ply_close(ply));
    // The stream stays the caller's.
    EXPECT_EQ(std::fclose(stream), 0);
}

} // namespace
