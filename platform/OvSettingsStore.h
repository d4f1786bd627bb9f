// SPDX-License-Identifier: MIT
// The settings file of the user: the one owner of the INI-style file in which
// Telvora's programs keep what the registry kept on Windows (the dialogs'
// folders, the viewer's profile). Key paths are sections, values are typed:
//
//   [Software\Telvora\Velmora\Dialogs\ImportFileDialog]
//   "InitialDir"="/home/ann/models"
//   @="the key's default value"
//   "Count"=dword:0000002a
//   "Placement"=hex:2c,00,00,00
//
// Strings are UTF-8 in double quotes (\\, \", \n, \r, \t and \xHH escapes). Key
// paths and value names are matched without regard to the case of ASCII letters.
// Every read looks at the file as it is now; every write reads it, changes the
// one value and rewrites the whole file atomically (a temporary file renamed over
// it, mode 0600), holding a lock file beside it ("settings.ini.lock") so that
// writers in several processes take turns and lose no value. A missing, unreadable or damaged file reads as "no value": lines
// that cannot be understood are passed over (and dropped by the next write).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The value types, numbered as the registry numbers them. A file may name any
// other number (hex(N)); such a value keeps it.
enum OvSettingsType : uint32_t
{
    kOvSettingsString = 1, // REG_SZ: UTF-8 text followed by one zero byte
    kOvSettingsBinary = 3, // REG_BINARY
    kOvSettingsDword = 4, // REG_DWORD: four bytes, little endian
};

struct OvSettingsValue
{
    OvSettingsType type = kOvSettingsString;
    std::string bytes;
};

class OvSettingsStore
{
public:
    explicit OvSettingsStore(std::string settingsFilePath);

    // $XDG_CONFIG_HOME/Telvora/settings.ini, or ~/.config/Telvora/settings.ini
    // when XDG_CONFIG_HOME is unset, empty or relative.
    static std::string DefaultFilePath();
    // The store of the user's settings file (DefaultFilePath when first asked for),
    // shared by everything in the process that keeps settings.
    static OvSettingsStore& User();

    // The value stored under the key path (backslash-separated) and name (empty:
    // the key's default value); false when there is none.
    bool ReadValue(const std::string& keyPath, const std::string& valueName, OvSettingsValue& value) const;
    // Stores the value, creating its key, and rewrites the file; false when the file
    // cannot be written (the earlier file then stays as it was) or when the key
    // path holds a line break or a "]" or is empty.
    bool WriteValue(const std::string& keyPath, const std::string& valueName, const OvSettingsValue& value);

private:
    struct Entry
    {
        std::string name;
        OvSettingsValue value;
    };
    struct Section
    {
        std::string keyPath;
        std::vector<Entry> entries;
    };

    std::vector<Section> Load() const;
    bool Save(const std::vector<Section>& sections) const;

    std::string filePath;
};
