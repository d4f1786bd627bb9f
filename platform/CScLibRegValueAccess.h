// SPDX-License-Identifier: MIT
// One value of the user's settings (OvSettingsStore), read or written as a whole,
// addressed by a registry-style path "key\...\key\value name". Nothing here throws
// or reports: failures show only as false from Read and Write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OvSettingsStore.h"

class CScLibRegValueAccess
{
public:
    explicit CScLibRegValueAccess(OvSettingsStore& rootStore) : root(&rootStore) {}
    virtual ~CScLibRegValueAccess() = default;

    // Splits the path at its last backslash into keyPath and valueName; a path
    // without one is a value name directly under the root, and a path ending with
    // a backslash names its key's default value. Leading backslashes are dropped.
    void SetPath(const std::string& path);

    // Reads the value when it exists with this class's type; sets success.
    bool Read();
    // Stores the value, creating its key; sets success.
    bool Write();

    // Takes over the bytes read (null and 0 for an empty value).
    virtual bool FromBuffer(const unsigned char* data, size_t size) = 0;
    // Gives the bytes to store.
    virtual bool ToBuffer(std::vector<unsigned char>& bytes) = 0;
    virtual OvSettingsType GetType() const = 0;

    OvSettingsStore* root;
    bool success = false;
    std::string valueName; // empty: the key's default value
    std::string keyPath;
};

// A string value bound to a string of the caller: Read fills it (and leaves it
// unchanged when it fails), Write stores it.
class CScLibRegStringAccess : public CScLibRegValueAccess
{
public:
    CScLibRegStringAccess(std::string* boundString, const std::string& path,
                          OvSettingsStore& rootStore = OvSettingsStore::User());

    // The text up to its first zero byte, at most size bytes; false for no data.
    bool FromBuffer(const unsigned char* data, size_t size) override;
    // The string's bytes followed by one zero byte.
    bool ToBuffer(std::vector<unsigned char>& bytes) override;
    OvSettingsType GetType() const override { return kOvSettingsString; }

    std::string* bound;
};
