// SPDX-License-Identifier: MIT
// A locale whose decimal separator is a comma, for tests of text that must use
// a point whatever the user's locale.
#pragma once

#include <locale.h>

#include "OvTestFolder.h"

// Builds a German locale (decimal comma) in the test's folder; null when the
// system cannot (no locale sources). The caller frees it with freelocale.
locale_t MakeCommaLocale(const OvTestFolder& folder);
