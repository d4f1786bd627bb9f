// SPDX-License-Identifier: MIT
#include "OvSettingsProfileStore.h"

#include "CScLibRegValueAccess.h"
#include "OvSettingsStore.h"

OvSettingsProfileStore::OvSettingsProfileStore(OvSettingsStore* settingsStore) : store(settingsStore) {}

bool OvSettingsProfileStore::ReadString(const std::string& valuePath, std::string& out)
{
    std::string value;
    // A null store stands for the user's settings store. Reading into a local leaves out untouched
    // when the read fails.
    CScLibRegStringAccess access(&value, valuePath, store ? *store : OvSettingsStore::User());
    if (!access.Read())
        return false;
    out = value;
    return true;
}

bool OvSettingsProfileStore::WriteString(const std::string& valuePath, const std::string& value)
{
    std::string bound = value;
    // The store is chosen as in ReadString, and the result is whatever Write reports.
    CScLibRegStringAccess access(&bound, valuePath, store ? *store : OvSettingsStore::User());
    return access.Write();
}
