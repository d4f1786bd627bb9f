// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A buffered output file that never leaves a half-written target behind: the
// bytes go to a new file beside the target ("<target>.XXXXXX", same folder, so
// the final rename stays on one file system), and Commit puts it in place of the
// target only after every write, the flush and the close succeeded. A writer
// destroyed without Commit removes its file and the target keeps its old content.
// Every failure throws std::system_error naming the path and the cause.
class OvFileWriter
{
public:
    // Creates the file beside `path`; throws when it cannot be created.
    explicit OvFileWriter(const std::string& path);
    ~OvFileWriter();
    OvFileWriter(const OvFileWriter&) = delete;
    OvFileWriter& operator=(const OvFileWriter&) = delete;

    void Write(const void* data, size_t size);
    void WriteString(std::string_view text) { Write(text.data(), text.size()); }
    // printf-style text, formatted with the calling thread's locale.
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Flushes, closes and renames the file over the target.
    void Commit();

    const std::string& Path() const { return target; }

private:
    void Flush();
    void WriteAll(const char* bytes, size_t size);
    [[noreturn]] void Fail(const char* what, int error) const;

    std::string target;
    std::string temporary;
    int fd = -1;
    std::vector<char> buffer;
    size_t used = 0;
};
