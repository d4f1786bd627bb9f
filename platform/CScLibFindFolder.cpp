// SPDX-License-Identifier: MIT
#include "CScLibFindFolder.h"

namespace fs = std::filesystem;

namespace {

// The kind of the entry at path with links followed; none when it cannot be told.
fs::file_type KindOf(const fs::path& path)
{
    // fs::status reports a missing path both as an error and as not_found; any other error (such
    // as a denied parent folder) gives none, and a missing path gives none too, so neither counts
    // as a valid entry.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && status.type() != fs::file_type::not_found)
        return fs::file_type::none;
    return status.type() == fs::file_type::not_found ? fs::file_type::none : status.type();
}

} // namespace

bool CScLibFindFile::IsValidEntry() const
{
    // The "no folder" and "has a name" tests rule out folders and entries whose name was never
    // set.
    return type != fs::file_type::none && type != fs::file_type::directory && !name.empty();
}

bool CScLibFindFolder::IsSubfolder() const
{
    return type == fs::file_type::directory && name != "." && name != "..";
}

CScLibFindFolder::CScLibFindFolder(const std::string& path)
{
    if (path.empty())
        return;
    // "." and ".." are resolved in the text, so "/a/b/.." names "/a/".
    std::string text = fs::path(path).lexically_normal().string();
    // Splits at the last slash: "/a/b" gives parent "/a/" and entryName "b"; "/a/b/" keeps its
    // slash after normalising, so parent is "/a/b/" and entryName is empty.
    const auto slash = text.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    const std::string entryName = slash == std::string::npos ? text : text.substr(slash + 1);
    // A bare "." or "..", which normalising keeps, leaves the entry invalid.
    if (entryName == "." || entryName == "..")
        return;
    type = KindOf(text);
    if (type != fs::file_type::directory)
        return;
    name = entryName;
    // With an empty name (a path ending with "/"), the folder itself is the parent part.
    folderPath = parent;
    // A relative name without a slash, such as "b", leaves folderPath empty, so Begin searches
    // "b/".
    if (!folderPath.empty() && folderPath.back() != '/')
        folderPath += '/';
}

CScLibFindFolderIterator CScLibFindFolder::Begin() const
{
    if (!IsValidEntry())
        return End();
    // For "/a/b" this is "/a/" + "b" + "/"; for "/a/b/" it is folderPath "/a/b/" as it stands.
    return CScLibFindFolderIterator(name.empty() ? folderPath : folderPath + name + "/");
}

CScLibFindFolderIterator CScLibFindFolder::End() const
{
    return CScLibFindFolderIterator();
}

CScLibFindFolderIterator::CScLibFindFolderIterator(const std::string& folderToSearch) : folder(folderToSearch)
{
    // The trailing slash lets each subfolder's full path be folder + name.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    std::error_code error;
    fs::directory_iterator first(folder, error);
    // An unreadable or empty folder leaves search null, so the iterator equals End().
    if (error || first == fs::directory_iterator())
        return;
    search = std::make_shared<fs::directory_iterator>(std::move(first));
    // The first entry is tested here; Next only looks at entries after an increment.
    if (!TakeIfSubfolder(**search))
        Next();
}

bool CScLibFindFolderIterator::TakeIfSubfolder(const fs::directory_entry& entry)
{
    CScLibFindFolder candidate;
    candidate.name = entry.path().filename().string();
    // KindOf follows links, so a link to a folder is reported as a subfolder.
    candidate.type = KindOf(entry.path());
    if (!candidate.IsSubfolder())
        return false;
    candidate.folderPath = folder;
    current = std::move(candidate);
    return true;
}

bool CScLibFindFolderIterator::Next()
{
    if (!search)
        return false;
    for (;;) {
        std::error_code error;
        search->increment(error);
        if (error || *search == fs::directory_iterator())
            break;
        if (TakeIfSubfolder(**search))
            return true;
    }
    // Dropping the search makes this iterator equal End(), for this copy and every copy sharing
    // it.
    Release();
    return false;
}

void CScLibFindFolderIterator::Release()
{
    search.reset();
    current = CScLibFindFolder();
}
