// SPDX-License-Identifier: MIT
// Small helpers shared by the benchmarks: wall-clock timing and memory figures.
#pragma once

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Seconds taken by fn().
template <typename Fn> double BenchSeconds(Fn&& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Bytes currently allocated through malloc/new (glibc's count, large blocks
// served by mmap included).
inline double BenchHeapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// A line of /proc/self/status such as VmHWM (the peak resident set) in megabytes.
inline double BenchStatusMegabytes(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1.0;
    char line[256];
    double kilobytes = -1.0;
    const size_t fieldLength = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, fieldLength) == 0 && line[fieldLength] == ':')
            kilobytes = std::atof(line + fieldLength + 1);
    std::fclose(status);
    return kilobytes / 1024.0;
}

// The resident set in megabytes, after returning free heap memory to the system.
inline double BenchResidentMegabytes()
{
    malloc_trim(0);
    return BenchStatusMegabytes("VmRSS");
}

// Lets VmHWM (the peak resident set) start again from the current resident size.
inline void BenchResetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The folder a benchmark writes its files to: the one named on its command line
// (argv[1] when argc is 2), else a new folder under the temporary folder; empty
// when none can be made.
inline std::string BenchWorkFolder(int argc, char** argv)
{
    if (argc == 2)
        return argv[1];
    std::string pattern = (std::filesystem::temp_directory_path() / "ovbench-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// The roles a benchmark that measures in processes of its own gives its
// children: "--measure <kind> <file>" returns measure(kind, file) and
// "--write <folder>" returns write(folder). Empty for any other command line,
// on which the parent goes on.
template <typename Measure, typename Write>
std::optional<int> BenchChildRole(int argc, char** argv, Measure&& measure, Write&& write)
{
    if (argc == 4 && std::strcmp(argv[1], "--measure") == 0)
        return measure(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return write(argv[2]);
    return std::nullopt;
}

// The main of a benchmark that measures in processes of its own (a child's
// peak resident set starts from its parent's, so the parent stays small): the
// children's roles as BenchChildRole; any other command line is the parent's, which runs
// compare(folder) on the work folder (BenchWorkFolder) and then removes the
// folder unless the command line named it.
template <typename Measure, typename Write, typename Compare>
int BenchMain(int argc, char** argv, Measure&& measure, Write&& write, Compare&& compare)
{
    if (const std::optional<int> child = BenchChildRole(argc, argv, measure, write))
        return *child;
    const std::string folder = BenchWorkFolder(argc, argv);
    if (folder.empty())
        return 1;
    const int result = compare(folder);
    if (argc != 2)
        std::filesystem::remove_all(folder);
    return result;
}

// This program's own file, to start it again as a child.
inline std::string BenchSelf()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}
