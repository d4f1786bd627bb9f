// SPDX-License-Identifier: MIT
#include "OvPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <vector>

#include "OvTerminationCleanup.h"

namespace {

// Seeds rand() once while the program's statics are constructed; temporary names
// and random colours draw from it.
const bool randomSeeded = [] {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return true;
}();

std::string::size_type NameStart(const std::string& path)
{
    // The name starts after the last '/', or at 0 when there is none: for "/a/b.c" it is 3.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string BaseTempFolder()
{
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = (tmpdir && *tmpdir) ? tmpdir : "/tmp";
    // The base is never empty here, so back() is safe; a trailing '/' is added only when missing.
    if (base.back() != '/')
        base += '/';
    return base;
}

// Owns the private folder and removes it with everything in it at exit.
class PrivateTempFolder
{
public:
    PrivateTempFolder()
    {
        std::string templ = BaseTempFolder() + "velmora-XXXXXX";
        // mkdtemp rewrites the X's in place, so it needs a writable, NUL-terminated copy of the
        // template.
        std::vector<char> buffer(templ.begin(), templ.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr) {
            created = buffer.data();
            path = created + "/";
            OvTerminationCleanup::SetPrivateFolder(created);
        } else {
            // Without a folder of its own the process uses the shared base, and created stays
            // empty so the destructor removes nothing there.
            path = BaseTempFolder();
        }
    }
    ~PrivateTempFolder()
    {
        if (!created.empty()) {
            std::error_code ec;
            // The error_code overload keeps a failure from throwing out of a destructor that runs
            // at exit.
            std::filesystem::remove_all(created, ec);
        }
    }
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    std::string path;

private:
    std::string created;
};

} // namespace

std::string GetPathFolder(const std::string& path)
{
    std::string rest = path;
    // Dropping one '/' first makes "/a/b/c/" give "/a/b/", its parent.
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    return rest.substr(0, NameStart(rest));
}

std::string GetPathExtension(const std::string& path)
{
    const auto start = NameStart(path);
    const auto dot = path.rfind('.');
    // A dot before the name's start lies in a folder name: "/a.b/c" has no extension.
    if (dot == std::string::npos || dot < start)
        return {};
    return path.substr(dot + 1);
}

std::string GetPathTitle(const std::string& path)
{
    const auto start = NameStart(path);
    const auto dot = path.rfind('.');
    const auto end = (dot == std::string::npos || dot < start) ? path.size() : dot;
    return path.substr(start, end - start);
}

std::string GetTempFolder()
{
    // A function-local static: made on first use, destroyed (and the folder
    // removed) at exit.
    static PrivateTempFolder folder;
    return folder.path;
}

std::string GetModulePath()
{
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : target.string();
}

std::string MakeTempFileName(const std::string& extension)
{
    (void)randomSeeded;
    static std::mutex drawMutex; // rand() is not thread-safe
    const std::string folder = GetTempFolder();
    constexpr int kMaxDraws = 100000;
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        unsigned r;
        {
            std::lock_guard<std::mutex> lock(drawMutex);
            // Twenty-four bits, exactly the six hex digits the name format prints.
            r = static_cast<unsigned>(std::rand()) & 0xFFFFFFu;
        }
        char name[32];
        std::snprintf(name, sizeof name, "ov%06x.", r);
        std::string candidate = folder + name + extension;
        struct stat st;
        // lstat fails only when no entry of any kind exists; a dangling link still counts as
        // taken, since lstat looks at the link itself.
        if (lstat(candidate.c_str(), &st) != 0)
            return candidate;
    }
    // Every draw named an existing entry, so no name is returned.
    return {};
}
