// SPDX-License-Identifier: MIT
#include "CStdioFileEx.h"

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "OvAsciiText.h"
#include "OvCodePage.h"
#include "OvRegularFile.h"

namespace {

// 1 << 18 is 262144 bytes. A line longer than this never lies whole in the buffer, so ReadLine
// passes it to ReadString, which appends it piece by piece across refills.
constexpr size_t kReadBufferBytes = 1 << 18;

// Reads what is there, retrying interrupted calls; -1 with errno on failure.
ssize_t ReadSome(int fd, char* data, size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        // Zero (end of file) comes back as it is; only EINTR retries, and any other error returns
        // -1 with errno kept.
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// The line-end rule applied to every line: a final CR LF goes as a pair,
// otherwise one final CR or LF goes.
template <typename Text> void StripLineEnd(Text& line)
{
    const size_t n = line.size();
    // For "ab\r\n" both bytes go; for "ab\r\r" only the last CR goes, leaving "ab\r".
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n')
        line.resize(n - 2);
    else if (n >= 1 && (line[n - 1] == '\r' || line[n - 1] == '\n'))
        line.resize(n - 1);
}

// The line feed that ends the line beginning at `start` when every byte before it
// is plain text: below 128, not zero, and, with loneCrEnds, no CR but one
// right before the line feed. Null when the buffer holds no line feed or the
// line holds anything else (ReadString then takes the line its own way).
const char* PlainLineEnd(const char* start, const char* end, bool loneCrEnds)
{
    const char* p = start;
    // With loneCrEnds, a CR anywhere but right before the line feed would end the line earlier in
    // ReadEightBitLine, so such a line is not plain.
    const auto plainUpTo = [&](const char* lineFeed) -> const char* {
        if (!loneCrEnds)
            return lineFeed;
        const char* cr = static_cast<const char*>(std::memchr(start, '\r', static_cast<size_t>(lineFeed - start)));
        return cr == nullptr || cr + 1 == lineFeed ? lineFeed : nullptr;
    };
#if defined(__SSE2__)
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    const __m128i zeros = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Sixteen bytes at a time: bit i of feeds is set when byte i is a line feed, and bit i of
        // odd when byte i is zero or 128 and above.
        const unsigned feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeeds)));
        // The sign bit marks bytes of 128 and above.
        const unsigned odd = static_cast<unsigned>(_mm_movemask_epi8(bytes)) |
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zeros)));
        if (feeds != 0) {
            // before masks the bytes ahead of the first line feed: a first feed at byte 5 gives
            // ctz 5 and before 0b11111. An odd byte after the feed belongs to a later line and
            // does not spoil this one.
            const unsigned before = (1u << __builtin_ctz(feeds)) - 1;
            return (odd & before) != 0 ? nullptr : plainUpTo(p + __builtin_ctz(feeds));
        }
        // No line feed among these 16 bytes, but an odd byte: the line is not plain.
        if (odd != 0)
            return nullptr;
    }
#endif
    // Fewer than 16 bytes are left here, or, without SSE2, this loop checks every byte.
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n')
            return plainUpTo(p);
        if (c == 0 || c >= 0x80)
            return nullptr;
    }
    // No line feed in the buffer: the line may go on in the file, so ReadString reads it.
    return nullptr;
}

void CountLine(int& counter)
{
    // Saturates, so lineCounter never overflows on a file of more than INT_MAX lines.
    if (counter < INT_MAX)
        ++counter;
}

} // namespace

OvFileException::OvFileException(Cause failedCause, std::string filePath, int errnoValue)
    : std::runtime_error(ShortMessage(failedCause)),
      cause(failedCause),
      path(std::move(filePath)),
      errorNumber(errnoValue)
{}

const char* OvFileException::ShortMessage(Cause failedCause)
{
    switch (failedCause) {
    case Cause::Open:
        return "Can not open file.";
    case Cause::Read:
        return "Can not read file.";
    case Cause::Write:
        // Write leaves the switch, so any Cause other than Open or Read gets the write message.
        break;
    }
    return "Can not write to file.";
}

CStdioFileEx::CStdioFileEx() = default;

CStdioFileEx::CStdioFileEx(const std::string& path, unsigned flags)
{
    // A failed write open throws Cause::Write, and any other failed open throws Cause::Open. The
    // errno is the one Open stored in errorNumber.
    if (!Open(path, flags))
        throw OvFileException((flags & modeWrite) ? OvFileException::Cause::Write : OvFileException::Cause::Open, path,
                              errorNumber);
}

CStdioFileEx::~CStdioFileEx()
{
    // A writer still held is released by its unique_ptr without Commit, which only Close calls.
    CloseReader();
}

bool CStdioFileEx::IsOpen() const
{
    return readFd >= 0 || (writer && writer->IsOpen());
}

bool CStdioFileEx::Open(const std::string& path, unsigned flags)
{
    // The state of any earlier file is dropped first, so an object can be reopened.
    CloseReader();
    writer.reset();
    isUnicodeText = false;
    errorNumber = 0;
    filePath = path;

    if (flags & modeWrite) {
        // modeWrite without modeCreate fails with EINVAL.
        if (!(flags & modeCreate)) {
            errorNumber = EINVAL;
            return false;
        }
        writer = std::make_unique<OvAtomicFile>();
        if (!writer->Create(path)) {
            // The writer's errno is copied before the writer is released.
            errorNumber = writer->errorNumber;
            writer.reset();
            return false;
        }
        return true;
    }

    // Only a regular file is read: a FIFO or a device would never end.
    readFd = OvOpenRegularFile(path);
    if (readFd < 0) {
        errorNumber = errno;
        return false;
    }
    // Not zero-filled: a small file touches only the pages it is read into.
    if (!readBuffer)
        readBuffer = std::make_unique_for_overwrite<char[]>(kReadBufferBytes);
    // atStart lets the first 8-bit line lose a UTF-8 byte-order mark and keeps ReadLine off its
    // fast path until then.
    readPos = readEnd = 0;
    readEof = false;
    atStart = true;
    encoding = Encoding::EightBit;
    translateLineEnds = (flags & typeText) != 0;

    if (flags & typeText) {
        // Look at the first two bytes; they stay in the buffer for the reader. A
        // read error here shows again at the first ReadString.
        while (readEnd < 2) {
            const ssize_t n = ReadSome(readFd, readBuffer.get() + readEnd, kReadBufferBytes - readEnd);
            if (n <= 0)
                break;
            readEnd += static_cast<size_t>(n);
        }
        // A file of fewer than two bytes stays 8-bit; only text mode looks for a UTF-16 mark.
        if (readEnd >= 2) {
            const auto b0 = static_cast<unsigned char>(readBuffer[0]);
            const auto b1 = static_cast<unsigned char>(readBuffer[1]);
            // FF FE gives little-endian and FE FF big-endian. readPos 2 skips the mark, and
            // translation goes off because ReadUtf16Line strips line ends itself.
            if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
                encoding = b0 == 0xFF ? Encoding::Utf16Le : Encoding::Utf16Be;
                isUnicodeText = true;
                translateLineEnds = false;
                readPos = 2;
            }
        }
    }
    return true;
}

bool CStdioFileEx::IsFileUnicode(const std::string& path)
{
    const int fd = OvOpenRegularFile(path);
    if (fd < 0)
        return false;
    unsigned char mark[2] = {0, 0};
    size_t got = 0;
    while (got < 2) {
        const ssize_t n = ReadSome(fd, reinterpret_cast<char*>(mark) + got, 2 - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Only the little-endian mark counts here, while Open also takes FE FF.
    return got == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
}

void CStdioFileEx::CloseReader()
{
    if (readFd >= 0) {
        ::close(readFd);
        readFd = -1;
    }
    // readEof and the buffer are kept; Open resets readEof.
    readPos = readEnd = 0;
}

bool CStdioFileEx::FillBuffer()
{
    if (readEof)
        return false;
    const size_t left = readEnd - readPos;
    if (left > 0 && readPos > 0)
        std::memmove(readBuffer.get(), readBuffer.get() + readPos, left);
    readPos = 0;
    readEnd = left;
    const ssize_t n = ReadSome(readFd, readBuffer.get() + readEnd, kReadBufferBytes - readEnd);
    if (n < 0)
        throw OvFileException(OvFileException::Cause::Read, filePath, errno);
    // After end of file, later calls return false without reading again.
    if (n == 0) {
        readEof = true;
        return false;
    }
    readEnd += static_cast<size_t>(n);
    return true;
}

bool CStdioFileEx::ReadString(std::string& line)
{
    // This also throws for a file open for writing, or a closed file.
    if (readFd < 0)
        throw OvFileException(OvFileException::Cause::Read, filePath, EBADF);
    return encoding == Encoding::EightBit ? ReadEightBitLine(line) : ReadUtf16Line(line);
}

bool CStdioFileEx::ReadLine(std::string_view& line)
{
    // The first line may begin with a byte-order mark: ReadString sees to it.
    if (readFd >= 0 && encoding == Encoding::EightBit && !atStart) {
        const char* start = readBuffer.get() + readPos;
        const char* lineFeed = PlainLineEnd(start, readBuffer.get() + readEnd, loneCrEndsLine);
        // The view points into readBuffer; the next FillBuffer may move or overwrite those bytes.
        if (lineFeed != nullptr) {
            readPos += static_cast<size_t>(lineFeed - start) + 1;
            // ReadString's line ends: text mode first turns a final CR LF into
            // LF, then one final CR LF or LF goes.
            const char* end = lineFeed;
            if (translateLineEnds && end > start && end[-1] == '\r')
                --end;
            // "ab\r\r\n" in text mode loses both CRs and gives "ab"; without text mode it gives
            // "ab\r", as ReadEightBitLine does.
            if (end > start && end[-1] == '\r')
                --end;
            line = std::string_view(start, static_cast<size_t>(end - start));
            CountLine(lineCounter);
            return true;
        }
    }
    if (!ReadString(lineStore))
        return false;
    line = lineStore;
    return true;
}

bool CStdioFileEx::ReadEightBitLine(std::string& line)
{
    line.clear();
    bool any = false;
    bool hadLineFeed = false;
    for (;;) {
        if (readPos == readEnd && !FillBuffer())
            break;
        const char* start = readBuffer.get() + readPos;
        const size_t available = readEnd - readPos;
        // The line grows chunk by chunk across refills until a line feed is found.
        const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', available));
        if (loneCrEndsLine) {
            const char* lineEnd = lineFeed ? lineFeed : start + available;
            const char* cr = static_cast<const char*>(std::memchr(start, '\r', static_cast<size_t>(lineEnd - start)));
            // In "ab\rcd\n" the CR at 2 is not right before the feed at 5, so "ab\r" is taken and
            // ends the line.
            if (cr != nullptr && cr + 1 != lineFeed) {
                // A CR not followed by LF ends the line; one at the end of the
                // buffer may still be the first half of a CR LF.
                const size_t take = static_cast<size_t>(cr - start) + 1;
                line.append(start, take);
                readPos += take;
                // After a refill readPos is 0, so the peek reads the first new byte.
                if (readPos == readEnd && FillBuffer() && readBuffer[readPos] == '\n') {
                    line.push_back('\n');
                    ++readPos;
                    hadLineFeed = true;
                }
                any = true;
                break;
            }
        }
        // Without a line feed the whole buffer is taken and the loop refills.
        const size_t take = lineFeed ? static_cast<size_t>(lineFeed - start) + 1 : available;
        line.append(start, take);
        readPos += take;
        any = true;
        if (lineFeed) {
            hadLineFeed = true;
            break;
        }
    }
    // No byte at all was read: end of file.
    if (!any)
        return false;

    if (atStart) {
        atStart = false;
        // Only the first line of the file can lose the mark.
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
    }
    // Text mode hands a final CR LF over as LF.
    if (translateLineEnds && hadLineFeed && line.size() >= 2 && line[line.size() - 2] == '\r')
        line.erase(line.size() - 2, 1);
    // The line is cut at the first zero before the line end is stripped, so a line end after the
    // zero goes with the cut.
    if (const void* zero = std::memchr(line.data(), '\0', line.size()))
        line.resize(static_cast<size_t>(static_cast<const char*>(zero) - line.data()));
    StripLineEnd(line);
    // Only a line holding a byte of 128 or above is converted.
    if (!IsAscii(line))
        line = EightBitToUtf8(line);
    CountLine(lineCounter);
    return true;
}

bool CStdioFileEx::ReadUtf16Line(std::string& line)
{
    line.clear();
    wideLine.clear();
    bool any = false;
    const bool bigEndian = encoding == Encoding::Utf16Be;
    for (;;) {
        if (readEnd - readPos < 2) {
            // At end of file a single byte left over is dropped.
            if (!FillBuffer())
                break; // a final odd byte is no character
            continue;
        }
        const auto b0 = static_cast<unsigned char>(readBuffer[readPos]);
        const auto b1 = static_cast<unsigned char>(readBuffer[readPos + 1]);
        readPos += 2;
        // Little-endian bytes 0A 00 give unit 0x000A, the line feed.
        const char16_t unit = bigEndian ? static_cast<char16_t>(b0 << 8 | b1) : static_cast<char16_t>(b1 << 8 | b0);
        any = true;
        // The LF itself is not stored, so StripLineEnd can remove at most one final CR.
        if (unit == u'\n')
            break;
        wideLine.push_back(unit);
    }
    if (!any)
        return false;

    const size_t zero = wideLine.find(u'\0');
    if (zero != std::u16string::npos)
        wideLine.resize(zero);
    StripLineEnd(wideLine);
    for (size_t i = 0; i < wideLine.size(); ++i) {
        char32_t cp = wideLine[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wideLine.size() && wideLine[i + 1] >= 0xDC00 &&
            wideLine[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wideLine[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(line, cp); // a lone surrogate becomes U+FFFD
    }
    CountLine(lineCounter);
    return true;
}

void CStdioFileEx::WriteString(std::string_view text)
{
    if (!writer || !writer->IsOpen())
        throw OvFileException(OvFileException::Cause::Write, filePath, writer ? writer->errorNumber : EBADF);
    if (!writer->Write(text.data(), text.size()))
        throw OvFileException(OvFileException::Cause::Write, filePath, writer->errorNumber);
}

void CStdioFileEx::WriteFormat(const char* format, ...)
{
    if (formatBuffer.size() < 256)
        formatBuffer.resize(256);
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(formatBuffer.data(), formatBuffer.size(), format, args);
    va_end(args);
    // vsnprintf returns the full length needed: a 300-character result returns 300, the buffer
    // grows to 301, and the copied list formats it again, since args was used up. The larger
    // buffer is kept for later calls.
    if (n >= 0 && static_cast<size_t>(n) >= formatBuffer.size()) {
        formatBuffer.resize(static_cast<size_t>(n) + 1);
        n = std::vsnprintf(formatBuffer.data(), formatBuffer.size(), format, again);
    }
    va_end(again);
    if (n < 0)
        throw OvFileException(OvFileException::Cause::Write, filePath, errno);
    WriteString(std::string_view(formatBuffer.data(), static_cast<size_t>(n)));
}

void CStdioFileEx::Close()
{
    CloseReader();
    if (!writer)
        return;
    const bool committed = writer->Commit();
    // The errno is taken before the writer goes. A failed Commit throws only after release, so a
    // second Close does nothing.
    const int error = writer->errorNumber;
    writer.reset();
    if (!committed)
        throw OvFileException(OvFileException::Cause::Write, filePath, error);
}
