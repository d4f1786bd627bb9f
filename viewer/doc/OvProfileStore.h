// SPDX-License-Identifier: MIT
// String values of the program's profile, addressed by registry-style paths
// ("Software\Telvora\Velmora\Dialogs\ImportFileDialog\InitialDir": the key path,
// then the value name after the last backslash). The program keeps them in the
// one settings file; tests may keep them in memory.
#pragma once

#include <string>

class IOvProfileStore
{
public:
    virtual ~IOvProfileStore() = default;
    // True and the value in out when it is stored; otherwise out is unchanged.
    virtual bool ReadString(const std::string& valuePath, std::string& out) = 0;
    // True when the value was stored.
    virtual bool WriteString(const std::string& valuePath, const std::string& value) = 0;
};

// Where the program keeps its own values: HKEY_CURRENT_USER's
// Software\<registry key>\<profile name>.
inline const char* const kOvProfileRoot = "Software\\Telvora\\Velmora";
