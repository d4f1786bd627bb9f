// SPDX-License-Identifier: MIT
#include "OvCommaLocale.h"

#include <cstdlib>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "OvRunProgram.h"

// Compiles the de_DE source with localedef into the folder, and sets LOCPATH only while newlocale
// loads the locale, then removes it; if localedef fails, the result is a null locale.
locale_t MakeCommaLocale(const OvTestFolder& folder)
{
    if (OvRunProgram({"localedef", "-i", "de_DE", "-f", "UTF-8", folder / "de_DE.UTF-8"}).exitCode != 0)
        return static_cast<locale_t>(0);
    setenv("LOCPATH", folder.path.c_str(), 1);
#ifdef __SANITIZE_ADDRESS__
    __lsan_disable(); // the C library keeps the LOCPATH search list for good
#endif
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
#ifdef __SANITIZE_ADDRESS__
    __lsan_enable();
#endif
    unsetenv("LOCPATH");
    return german;
}
