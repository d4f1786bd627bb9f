// SPDX-License-Identifier: MIT
#pragma once

#include <locale.h>

// Switches the calling thread's numeric locale to "C" (a point as the decimal
// separator for printf/strtod and friends) for the guard's lifetime and restores
// the thread's previous locale on every way out, exceptions included. Other
// threads are not affected.
class OvNumericLocaleGuard
{
public:
    OvNumericLocaleGuard();
    ~OvNumericLocaleGuard();
    OvNumericLocaleGuard(const OvNumericLocaleGuard&) = delete;
    OvNumericLocaleGuard& operator=(const OvNumericLocaleGuard&) = delete;

private:
    locale_t cLocale = static_cast<locale_t>(0);
    locale_t previous = static_cast<locale_t>(0);
};
