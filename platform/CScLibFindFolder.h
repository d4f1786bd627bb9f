// SPDX-License-Identifier: MIT
// Folder search: the entry that a path names, and an iterator over the
// subfolders of a folder, in the order the file system gives them. Folders that
// cannot be read, and entries whose kind cannot be told, are passed over; no
// operation here throws.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

// One directory entry: its name, its kind, and the folder that holds it.
class CScLibFindFile
{
public:
    virtual ~CScLibFindFile() = default;

    // The entry is a file: its kind is known, it is no folder, and it has a name.
    virtual bool IsValidEntry() const;
    // folderPath followed by the name.
    std::string GetFullPath() const { return folderPath + name; }

    std::string name;
    // The kind of the entry, links followed; none when it could not be told.
    std::filesystem::file_type type = std::filesystem::file_type::none;
    std::string folderPath; // the folder holding the entry, ending with "/", or empty
};

class CScLibFindFolderIterator;

// The folder a path names. "/a/b" gives the entry b in "/a/"; "/a/b/" gives an
// entry without a name in "/a/b/"; both search "/a/b/" for subfolders. A path
// that names no folder gives an entry that is not valid, whose Begin() is End().
class CScLibFindFolder : public CScLibFindFile
{
public:
    CScLibFindFolder() = default;
    explicit CScLibFindFolder(const std::string& path);

    // The entry is a folder, and its name is neither "." nor "..". Hidden folders count.
    bool IsSubfolder() const;
    bool IsValidEntry() const override { return IsSubfolder(); }

    CScLibFindFolderIterator Begin() const;
    CScLibFindFolderIterator End() const;
};

// The shared part of the search iterators: the running search, shared by the
// copies of an iterator (a copy that moves on moves the others' search too) and
// released with the last of them. Two iterators are equal when neither has a
// search or when they share one.
template <typename Entry> class CScLibFindDataIterator
{
public:
    virtual ~CScLibFindDataIterator() = default;

    bool operator==(const CScLibFindDataIterator& other) const { return search == other.search; }
    bool operator!=(const CScLibFindDataIterator& other) const { return !(*this == other); }

protected:
    std::shared_ptr<std::filesystem::directory_iterator> search; // null: no search (the end)
};

class CScLibFindFolderIterator : public CScLibFindDataIterator<CScLibFindFolder>
{
public:
    // The end iterator.
    CScLibFindFolderIterator() = default;
    // Starts the search of the folder's subfolders; the end when it cannot be read
    // or has none.
    explicit CScLibFindFolderIterator(const std::string& folderToSearch);

    // Moves to the next subfolder; false (and the end) when there is none.
    bool Next();

    CScLibFindFolder current; // the current subfolder
    std::string folder; // the folder searched, ending with "/"

private:
    bool TakeIfSubfolder(const std::filesystem::directory_entry& entry);
    void Release();
};
