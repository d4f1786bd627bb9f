// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CStdioFileEx.h"
#include "OvTestFolder.h"

namespace {

using namespace std::string_literals;

// The lines ReadLine gives, with the line count after the last one.
std::pair<std::vector<std::string>, int> ReadAllLineViews(const std::string& path, unsigned flags, bool loneCr)
{
    // A separate file object reads the same path from its start, so its lines and its lineCounter
    // are independent of the ReadString pass in ReadAllLines.
    CStdioFileEx file;
    file.loneCrEndsLine = loneCr;
    EXPECT_TRUE(file.Open(path, flags));
    std::vector<std::string> lines;
    std::string_view line;
    // Each view is copied into a std::string at once, because ReadLine may hand a line over where
    // it lies in the read buffer, and a later read can reuse that buffer.
    while (file.ReadLine(line))
        lines.emplace_back(line);
    // Another read after the end must still report the end, not start over or throw.
    EXPECT_FALSE(file.ReadLine(line));
    return {lines, file.lineCounter};
}

// The lines ReadString gives; ReadLine must give the very same.
std::vector<std::string> ReadAllLines(const std::string& path, int* counter = nullptr, bool* unicode = nullptr,
                                      unsigned flags = CStdioFileEx::kReadText, bool loneCr = false)
{
    CStdioFileEx file;
    file.loneCrEndsLine = loneCr;
    EXPECT_TRUE(file.Open(path, flags));
    std::vector<std::string> lines;
    // "stale" is there so that a ReadString that appended to the string, instead of replacing it,
    // would show up in the first line.
    std::string line = "stale";
    while (file.ReadString(line))
        lines.push_back(line);
    EXPECT_FALSE(file.ReadString(line)); // stays at the end
    if (counter)
        *counter = file.lineCounter;
    if (unicode)
        *unicode = file.isUnicodeText;
    // Second pass with the same flags and loneCr setting; the views must match the strings one for
    // one, and both counters must agree.
    const auto [views, viewCounter] = ReadAllLineViews(path, flags, loneCr);
    EXPECT_EQ(views, lines);
    EXPECT_EQ(viewCounter, file.lineCounter);
    return lines;
}

TEST(CStdioFileEx, ReadsLinesOfEveryEncoding)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
        bool unicode;
    };
    // 5000 bytes, and 3,000,000 bytes, the second far beyond one 256 KiB buffer fill, so that line
    // must be put together from many fills.
    const std::string longLine(5000, 'x');
    const std::string hugeLine(3'000'000, 'y');
    // Without a lone-CR rule, CR CR LF in 8-bit text drops both CRs, while UTF-16 keeps one. A
    // zero byte ends its line and drops the rest up to the LF: "\0v 9 9 9\n" gives "" and
    // "ab\0cd\n" gives "ab". A lone byte after FF FE gives no line, yet the file still counts as
    // unicode.
    const Case cases[] = {
        {"utf-16le", Utf16Bytes(u"v 1 2 3\r\nf 1 2 3"), {"v 1 2 3", "f 1 2 3"}, true},
        {"utf-16be", Utf16Bytes(u"v 1 2 3\r\nf 1 2 3\r\n", true), {"v 1 2 3", "f 1 2 3"}, true},
        {"utf-16 cr cr lf keeps one cr", Utf16Bytes(u"a\r\r\nb"), {"a\r", "b"}, true},
        {"utf-16 surrogates", Utf16Bytes(u"g \U0001F600\xD800x"), {"g \xF0\x9F\x98\x80\xEF\xBF\xBDx"}, true},
        {"last line without end", "v 1 2 3\nf 1 2 3", {"v 1 2 3", "f 1 2 3"}, false},
        {"cr cr lf loses both", "a\r\r\nb\r\n", {"a", "b"}, false},
        {"lone cr ends kept inside", "a\rb\n\r\n\n", {"a\rb", "", ""}, false},
        {"utf-8 mark skipped", "\xEF\xBB\xBFv 1 2 3\n", {"v 1 2 3"}, false},
        {"utf-8 kept", "g Fl\xC3\xBCgel\n", {"g Fl\xC3\xBCgel"}, false},
        {"windows-1252 bytes", "g Fl\xFCgel \x80\n", {"g Fl\xC3\xBCgel \xE2\x82\xAC"}, false},
        {"zero byte ends the line", "v 1 2 3\n\0v 9 9 9\nab\0cd\n"s, {"v 1 2 3", "", "ab"}, false},
        {"long line whole", longLine + "\n" + "z", {longLine, "z"}, false},
        {"huge line whole", hugeLine + "\r\n", {hugeLine}, false},
        {"empty file", "", {}, false},
        {"single byte after mark",
         "\xFF\xFE"
         "a",
         {},
         true},
    };
    OvTestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder / "in.txt";
        WriteFileBytes(path, c.bytes);
        // -1 rather than 0, so that a counter never written is caught even for the empty file,
        // whose count is 0.
        int counter = -1;
        bool unicode = false;
        EXPECT_EQ(ReadAllLines(path, &counter, &unicode), c.lines);
        EXPECT_EQ(counter, static_cast<int>(c.lines.size()));
        EXPECT_EQ(unicode, c.unicode);
        // rfind at position 0 tests whether the bytes start with FF FE; IsFileUnicode is expected
        // true exactly then.
        EXPECT_EQ(CStdioFileEx::IsFileUnicode(path), c.bytes.rfind("\xFF\xFE", 0) == 0);
    }
}

// With loneCrEndsLine (the OBJ reader), a CR that no LF follows ends a line too,
// also when the CR is the last byte of one buffer fill and the LF the first of the next.
TEST(CStdioFileEx, LoneCrEndsALineWhenAsked)
{
    const std::string fill(256 * 1024 - 1, 'x'); // the CR lands on the read buffer's last byte
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // With loneCr, CR CR LF splits into "a", "" and "b": the first CR ends a line alone and the CR
    // LF ends an empty one. The two fill cases place the CR on the last byte of a fill.
    const Case cases[] = {
        {"old Mac text", "v 0 0 0\rv 1 0 0\rf 1 2 3\r", {"v 0 0 0", "v 1 0 0", "f 1 2 3"}},
        {"mixed ends", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"cr cr lf is two lines", "a\r\r\nb", {"a", "", "b"}},
        {"cr lf across buffer fills", fill + "\r\nnext", {fill, "next"}},
        {"lone cr at a buffer's end", fill + "\rnext", {fill, "next"}},
        {"cr as the last byte", "a\r", {"a"}},
    };
    OvTestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder / "cr.txt";
        WriteFileBytes(path, c.bytes);
        EXPECT_EQ(ReadAllLines(path, nullptr, nullptr, CStdioFileEx::kReadText, true), c.lines);
    }
}

// ReadLine hands plain lines over where they lie and every other line as
// ReadString makes it: both give the same lines, whatever bytes a line holds,
// wherever it ends (in the middle of one 16-byte step of the scan, or right at
// its end), in every mode.
TEST(CStdioFileEx, ReadLineGivesReadStringsLines)
{
    // Three bytes short of a buffer, so the big lines that end the file put their CR, LF and
    // "\n\r\n" endings at and around fill boundaries.
    const std::string fill(256 * 1024 - 3, 'x');
    // Empty, CRs, zero bytes, non-ASCII, tab, space and DEL: bytes that can make a line differ
    // from a plain one.
    const std::string odd[] = {"", "\r", "\r\r", "\0"s, "a\0\r"s, "\x80", "\xC3\xBC", "\t", " ", "\x7F"};
    std::string bytes = "first\r\n";
    // Widths 0 to 39 give lines shorter and longer than one 16-byte step, with the odd piece at
    // the start, middle or end; every third width ends in CR LF. For example, width 3 with "\r" at
    // 1 gives "a\raa\r\n".
    for (size_t width = 0; width < 40; ++width)
        for (const std::string& o : odd)
            for (size_t at : {size_t(0), width / 2, width})
                bytes += std::string(width, 'a').insert(at, o) + (width % 3 == 0 ? "\r\n" : "\n");
    bytes += fill + "\r\n" + fill + "\n\r\n" + fill + "\r\r\nend";
    OvTestFolder folder;
    const std::string path = folder / "mixed.txt";
    WriteFileBytes(path, bytes);
    // Two open modes times two lone-CR settings: four passes, each comparing ReadLine with
    // ReadString.
    for (const unsigned flags : {CStdioFileEx::kReadText, unsigned(CStdioFileEx::typeBinary)})
        for (const bool loneCr : {false, true}) {
            SCOPED_TRACE(std::to_string(flags) + (loneCr ? " lone CR ends a line" : ""));
            int counter = 0;
            // The loops alone write 40 × 10 × 3 = 1200 lines, so more than 1000 shows that no pass
            // stopped early.
            EXPECT_GT(ReadAllLines(path, &counter, nullptr, flags, loneCr).size(), 1000u);
        }
}

TEST(CStdioFileEx, BinaryModeKeepsCarriageReturns)
{
    OvTestFolder folder;
    // The FF FE after the first LF is not at the start of the file, so it is no byte-order mark.
    WriteFileBytes(folder / "b.txt", "a\r\r\n\xFF\xFE\n");
    CStdioFileEx file;
    ASSERT_TRUE(file.Open(folder / "b.txt", CStdioFileEx::typeBinary));
    std::string line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "a\r"); // no text-mode pair; the line-end rule takes CR LF
    EXPECT_FALSE(file.isUnicodeText);
    EXPECT_EQ(ReadAllLines(folder / "b.txt", nullptr, nullptr, CStdioFileEx::typeBinary)[0], "a\r");
}

TEST(CStdioFileEx, OpenFailuresAreReported)
{
    OvTestFolder folder;
    CStdioFileEx file;
    // A missing file fails with ENOENT. A folder cannot be opened for reading, a file in a folder
    // that doesn't exist cannot be opened for writing, and a folder cannot be opened for writing
    // either.
    EXPECT_FALSE(file.Open(folder / "missing.txt", CStdioFileEx::kReadText));
    EXPECT_EQ(file.errorNumber, ENOENT);
    EXPECT_FALSE(file.Open(folder.path, CStdioFileEx::kReadText));
    EXPECT_FALSE(file.Open(folder / "no/such/folder.txt", CStdioFileEx::kWriteText));
    EXPECT_FALSE(file.Open(folder.path, CStdioFileEx::kWriteText));
    EXPECT_FALSE(CStdioFileEx::IsFileUnicode(folder / "missing.txt"));
    try {
        // The constructor reports the same failure by throwing, where Open returns false.
        CStdioFileEx opened(folder / "missing.txt", CStdioFileEx::kReadText);
        FAIL() << "no exception";
    } catch (const OvFileException& e) {
        EXPECT_EQ(e.cause, OvFileException::Cause::Open);
        EXPECT_STREQ(e.what(), "Can not open file.");
        EXPECT_EQ(e.errorNumber, ENOENT);
    }
}

TEST(CStdioFileEx, ReadErrorIsAnErrorNotTheEnd)
{
    // Reading this process's memory at address 0 fails with EIO.
    CStdioFileEx file;
    // /proc/self/mem opens, but reading from offset 0 fails. That must come out as a Read
    // exception, not as a false return like the end of a file.
    ASSERT_TRUE(file.Open("/proc/self/mem", CStdioFileEx::kReadText));
    std::string line;
    try {
        file.ReadString(line);
        FAIL() << "no exception";
    } catch (const OvFileException& e) {
        EXPECT_EQ(e.cause, OvFileException::Cause::Read);
        EXPECT_STREQ(e.what(), "Can not read file.");
    }
}

TEST(CStdioFileEx, WritesBytesAsTheyStandOnClose)
{
    OvTestFolder folder;
    const std::string path = folder / "out.txt";
    WriteFileBytes(path, "old contents");
    // The permissions are set here so the check below can see that replacing the contents keeps
    // them.
    chmod(path.c_str(), 0640);
    {
        CStdioFileEx file(path, CStdioFileEx::kWriteText);
        file.WriteString("a\r\n");
        // %f prints 0.0000004 with six decimals as 0.000000.
        file.WriteFormat("v %f %d %s\n", 0.0000004, -3, std::string(600, 'q').c_str());
        file.WriteString("");
        EXPECT_EQ(ReadFileBytes(path), "old contents"); // not replaced before Close
        file.Close();
    }
    EXPECT_EQ(ReadFileBytes(path), "a\r\nv 0.000000 -3 " + std::string(600, 'q') + "\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // an existing file keeps its permissions
    // One entry left: the written file, with no leftover of the bytes written before Close.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

TEST(CStdioFileEx, UnclosedWriteLeavesTheTargetAlone)
{
    OvTestFolder folder;
    WriteFileBytes(folder / "keep.txt", "earlier");
    {
        CStdioFileEx file(folder / "keep.txt", CStdioFileEx::kWriteText);
        file.WriteString("half");
        // A target that doesn't exist yet. Neither file is closed, so both destructors must drop
        // what was written.
        CStdioFileEx fresh(folder / "new.txt", CStdioFileEx::kWriteText);
        fresh.WriteString("half");
    }
    EXPECT_EQ(ReadFileBytes(folder / "keep.txt"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(folder / "new.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

TEST(CStdioFileEx, FullDiskIsAFailure)
{
    // /dev/full takes the bytes into no file: every write fails with ENOSPC.
    CStdioFileEx file("/dev/full", CStdioFileEx::kWriteText);
    file.WriteString("v 1 2 3\r\n");
    try {
        // The test expects the failure at Close, with ENOSPC.
        file.Close();
        FAIL() << "no exception";
    } catch (const OvFileException& e) {
        EXPECT_EQ(e.cause, OvFileException::Cause::Write);
        EXPECT_EQ(e.errorNumber, ENOSPC);
        EXPECT_STREQ(e.what(), "Can not write to file.");
    }
}

TEST(CStdioFileEx, FileSizeLimitFailsTheWriteAndKeepsTheTarget)
{
    OvTestFolder folder;
    const std::string path = folder / "big.txt";
    WriteFileBytes(path, "earlier");
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that going past the size limit makes the write fail with EFBIG instead
    // of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 4096 bytes, against 100000 lines of 30 bytes each: 3,000,000 bytes, far over the limit.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        CStdioFileEx file(path, CStdioFileEx::kWriteText);
        for (int i = 0; i < 100000; ++i)
            file.WriteString("v 1.000000 2.000000 3.000000\r\n");
        file.Close();
    } catch (const OvFileException& e) {
        // The exception may come from any WriteString or from Close; only a Write cause with EFBIG
        // counts.
        threw = e.cause == OvFileException::Cause::Write && e.errorNumber == EFBIG;
    }
    // The limit and the handler are put back before the checks, so later tests in the process run
    // with the usual ones.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadFileBytes(path), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1);
}

TEST(CStdioFileEx, WritingThroughALinkReplacesItsFile)
{
    OvTestFolder folder;
    WriteFileBytes(folder / "real.txt", "old");
    std::filesystem::create_symlink("real.txt", folder / "link.txt");
    CStdioFileEx file(folder / "link.txt", CStdioFileEx::kWriteText);
    file.WriteString("new");
    file.Close();
    // The link stays a link, and the file it points to gets the new contents.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.txt"));
    EXPECT_EQ(ReadFileBytes(folder / "real.txt"), "new");
}

} // namespace
