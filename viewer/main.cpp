// SPDX-License-Identifier: MIT
#include "CVelmoraApp.h"

wxIMPLEMENT_APP(CVelmoraApp);
