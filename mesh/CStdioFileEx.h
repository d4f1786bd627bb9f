// SPDX-License-Identifier: MIT
// The text file under every line-based format.
//
// Reading: a file that begins with the UTF-16 byte-order mark is decoded as
// UTF-16 (FF FE little-endian; FE FF big-endian); any other file is 8-bit text:
// valid UTF-8 is kept, other bytes are taken as Windows-1252, and a leading
// UTF-8 byte-order mark is skipped. Lines are read whole, however long, and come
// back as UTF-8 without their line end. In text mode (typeText) a CR LF pair of an
// 8-bit file counts as one line end, as it did for files written on Windows.
//
// Writing: bytes go to the file as they stand (UTF-8, no newline translation;
// writers put "\r\n" in their texts themselves). The file is built beside the
// target and put in place by Close(); a file destroyed without a successful
// Close() leaves the target as it was. Every write and the close are checked.
//
// Failures of the file itself throw OvFileException; Open reports by its result.
#pragma once

#include <cstdarg>
#include <memory>
#include <string>
#include <string_view>

#include "OvAtomicFile.h"
#include "OvFileException.h"

class CStdioFileEx
{
public:
    // Open flags (the bits the system uses).
    enum : unsigned
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        shareDenyWrite = 0x0020, // accepted; Linux has no mandatory sharing modes
        modeCreate = 0x1000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    static constexpr unsigned kReadText = typeText | shareDenyWrite; // 0x4020
    static constexpr unsigned kWriteText = modeCreate | modeWrite | typeText; // 0x5001

    bool isUnicodeText = false; // the open file is decoded as UTF-16
    int lineCounter = 0; // lines read so far
    int codePage = -1; // the 8-bit encoding: -1, the only value used, is UTF-8
    // 8-bit text: a CR that no LF follows also ends a line (old Mac text).
    bool loneCrEndsLine = false;
    std::string formatBuffer; // scratch text of WriteFormat

    CStdioFileEx();
    // Opens at once; throws OvFileException (Cause::Open) when that fails.
    CStdioFileEx(const std::string& path, unsigned flags);
    virtual ~CStdioFileEx();
    CStdioFileEx(const CStdioFileEx&) = delete;
    CStdioFileEx& operator=(const CStdioFileEx&) = delete;

    // Opens for reading (no modeWrite) or creates for writing (modeCreate |
    // modeWrite). A text-mode read of a file that begins with a UTF-16 mark
    // switches to binary mode and sets isUnicodeText. False when the file cannot be
    // opened (errorNumber tells why); only a regular file (or a link to one) is
    // opened for reading.
    virtual bool Open(const std::string& path, unsigned flags);

    // True when the file begins with FF FE. Never fails: a file that cannot be read gives false.
    static bool IsFileUnicode(const std::string& path);

    // The next line without its line end; false at the end of the file. A line
    // holding a zero character ends there. Throws OvFileException on a read error.
    virtual bool ReadString(std::string& line);
    // The same line as ReadString gives, as a view that stays valid until the
    // next read or Close. A line of plain ASCII text that lies whole in the read
    // buffer is handed over where it lies, without a copy; any other line is
    // read by ReadString into a buffer of the file's own.
    bool ReadLine(std::string_view& line);

    // Writes the text's bytes; throws OvFileException on failure.
    virtual void WriteString(std::string_view text);
    // printf-style formatting into formatBuffer, then WriteString.
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Reading: closes the file. Writing: flushes, closes and puts the file in
    // place; throws OvFileException (Cause::Write) when any of that fails, and the
    // target then stays as it was. Nothing happens when no file is open.
    void Close();

    bool IsOpen() const;

    int errorNumber = 0; // errno of the last failed Open

private:
    enum class Encoding
    {
        EightBit,
        Utf16Le,
        Utf16Be,
    };

    bool FillBuffer();
    bool ReadEightBitLine(std::string& line);
    bool ReadUtf16Line(std::string& line);
    void CloseReader();

    std::string filePath;
    bool translateLineEnds = false; // text mode of an 8-bit file: CR LF is one line end
    Encoding encoding = Encoding::EightBit;
    bool atStart = false; // nothing read yet: a byte-order mark may follow

    int readFd = -1;
    std::unique_ptr<char[]> readBuffer;
    size_t readPos = 0;
    size_t readEnd = 0;
    bool readEof = false;
    std::u16string wideLine;
    std::string lineStore; // the line ReadLine copied

    std::unique_ptr<OvAtomicFile> writer;
};
