// SPDX-License-Identifier: MIT
#include "CScLibRegValueAccess.h"

#include <cstring>

void CScLibRegValueAccess::SetPath(const std::string& path)
{
    // A path made only of backslashes leaves both keyPath and valueName empty.
    const size_t start = path.find_first_not_of('\\');
    const std::string text = start == std::string::npos ? std::string() : path.substr(start);
    const size_t last = text.rfind('\\');
    if (last == std::string::npos) {
        keyPath.clear();
        valueName = text;
    } else {
        // "A\B\Name" gives keyPath "A\B" and valueName "Name"; "A\B\" gives an empty valueName.
        keyPath = text.substr(0, last);
        valueName = text.substr(last + 1);
    }
}

bool CScLibRegValueAccess::Read()
{
    // Reset first, so a failed read or write never leaves an earlier true behind.
    success = false;
    OvSettingsValue value;
    // A missing value, or one stored with a different type, never reaches FromBuffer, so the bound
    // string stays unchanged.
    if (root->ReadValue(keyPath, valueName, value) && value.type == GetType()) {
        if (value.bytes.empty())
            success = FromBuffer(nullptr, 0);
        else
            success = FromBuffer(reinterpret_cast<const unsigned char*>(value.bytes.data()), value.bytes.size());
    }
    return success;
}

bool CScLibRegValueAccess::Write()
{
    success = false;
    std::vector<unsigned char> bytes;
    if (ToBuffer(bytes)) {
        OvSettingsValue value;
        value.type = GetType();
        value.bytes.assign(bytes.begin(), bytes.end());
        success = root->WriteValue(keyPath, valueName, value);
    }
    return success;
}

CScLibRegStringAccess::CScLibRegStringAccess(std::string* boundString, const std::string& path,
                                             OvSettingsStore& rootStore)
    : CScLibRegValueAccess(rootStore), bound(boundString)
{
    SetPath(path);
}

bool CScLibRegStringAccess::FromBuffer(const unsigned char* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    const void* zero = std::memchr(data, 0, size);
    // Bytes "ab\0c" with size 4 give length 2, so "ab".
    const size_t length = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) : size;
    bound->assign(reinterpret_cast<const char*>(data), length);
    return true;
}

bool CScLibRegStringAccess::ToBuffer(std::vector<unsigned char>& bytes)
{
    bytes.assign(bound->begin(), bound->end());
    // The stored value ends with a zero byte, which FromBuffer stops at when it is read back.
    bytes.push_back(0);
    return true;
}
