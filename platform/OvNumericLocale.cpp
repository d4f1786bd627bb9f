// SPDX-License-Identifier: MIT
#include "OvNumericLocale.h"

OvNumericLocaleGuard::OvNumericLocaleGuard()
{
    // Start from the thread's current locale so only LC_NUMERIC changes.
    locale_t base = duplocale(uselocale(static_cast<locale_t>(0)));
    if (base == static_cast<locale_t>(0))
        return;
    cLocale = newlocale(LC_NUMERIC_MASK, "C", base);
    if (cLocale == static_cast<locale_t>(0)) {
        freelocale(base);
        return;
    }
    previous = uselocale(cLocale);
}

OvNumericLocaleGuard::~OvNumericLocaleGuard()
{
    if (cLocale == static_cast<locale_t>(0))
        return;
    uselocale(previous);
    freelocale(cLocale);
}
