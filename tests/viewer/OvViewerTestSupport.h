// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A fresh folder for one test, removed with its contents afterwards.
class TempFolder
{
public:
    // mkdtemp rewrites the six X's in place, so it needs a writable, NUL-terminated copy of the
    // pattern. On failure the folder stays empty.
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()))
            folder = buffer.data();
    }
    ~TempFolder()
    {
        // Removal errors are swallowed so the destructor never throws. An empty folder, left by a
        // failed mkdtemp, skips removal.
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    // Copying is deleted because two copies would both remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name) const { return (std::filesystem::path(folder) / name).string(); }
    const std::string& Folder() const { return folder; }

    // Names of every entry in the folder, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Sorted, so comparisons do not depend on the order the directory iterator returns.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string folder;
};

inline void WriteTextFile(const std::string& path, const std::string& text)
{
    // Binary mode writes the bytes with no newline translation. The temporary stream closes at the
    // end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadTextFile(const std::string& path)
{
    // A missing file yields an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
