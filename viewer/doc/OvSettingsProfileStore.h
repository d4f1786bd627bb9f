// SPDX-License-Identifier: MIT
// The program's profile kept in the user's settings file.
#pragma once

#include "OvProfileStore.h"

class OvSettingsStore;

class OvSettingsProfileStore : public IOvProfileStore
{
public:
    // The user's settings file unless another store is given.
    explicit OvSettingsProfileStore(OvSettingsStore* settingsStore = nullptr);

    bool ReadString(const std::string& valuePath, std::string& out) override;
    bool WriteString(const std::string& valuePath, const std::string& value) override;

private:
    OvSettingsStore* store;
};
