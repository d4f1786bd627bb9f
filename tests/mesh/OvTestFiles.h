// SPDX-License-Identifier: MIT
// Test helpers: a private temporary folder per test and whole-file byte access.
#pragma once

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

class OvTestFolder
{
public:
    OvTestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovtest.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path = pattern + "/";
    }
    ~OvTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    OvTestFolder(const OvTestFolder&) = delete;
    OvTestFolder& operator=(const OvTestFolder&) = delete;

    std::string operator/(const std::string& name) const { return path + name; }

    std::string path; // ends with "/"
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.good())
        throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// UTF-16 bytes of an ASCII text, with its byte-order mark first.
inline std::string Utf16Bytes(const std::u16string& text, bool bigEndian = false)
{
    std::string bytes = bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE");
    for (const char16_t unit : text) {
        const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

// Runs work in a forked child process and returns the text it gave back, so a
// test can meet what an ordinary user meets while the suite runs as root (the
// child drops to uid and gid 65534) or a full disk (a limit on the size of any
// file the child writes; writes beyond it fail with EFBIG). The child's umask
// is 022. An exception in the child comes back as "exception: <what>".
struct OvChildConditions
{
    bool asNobody = false;
    long fileSizeLimit = -1; // bytes; -1 = none
};

inline std::string RunInChild(const OvChildConditions& conditions, const std::function<std::string()>& work)
{
    int channel[2];
    if (pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        close(channel[0]);
        std::string result;
        umask(022);
        if (conditions.asNobody && getuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            result = "exception: cannot drop to uid 65534";
        if (conditions.fileSizeLimit >= 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit {static_cast<rlim_t>(conditions.fileSizeLimit),
                                static_cast<rlim_t>(conditions.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                result = "exception: cannot limit the file size";
        }
        if (result.empty()) {
            try {
                result = work();
            } catch (const std::exception& error) {
                result = std::string("exception: ") + error.what();
            }
        }
        size_t sent = 0;
        while (sent < result.size()) {
            const ssize_t n = write(channel[1], result.data() + sent, result.size() - sent);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string result;
    char chunk[4096];
    ssize_t n;
    while ((n = read(channel[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            result.append(chunk, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return result;
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A program of the test's own that runs a tool: a forked child that runs body,
// which reports the tool's process id (or -1) through its argument and then
// keeps running until it is stopped. Returns both ids; -1 for the tool when
// the report did not come.
struct OvRunningProgram
{
    pid_t program = -1;
    pid_t tool = -1;
};

inline OvRunningProgram StartProgram(const std::function<void(const std::function<void(pid_t)>& report)>& body)
{
    OvRunningProgram running;
    int channel[2];
    if (pipe(channel) != 0)
        return running;
    running.program = fork();
    if (running.program == 0) {
        close(channel[0]);
        body([&](pid_t tool) {
            if (write(channel[1], &tool, sizeof tool) != sizeof tool)
                _exit(1);
        });
        _exit(0);
    }
    close(channel[1]);
    if (running.program > 0 && read(channel[0], &running.tool, sizeof running.tool) != sizeof running.tool)
        running.tool = -1;
    close(channel[0]);
    return running;
}
