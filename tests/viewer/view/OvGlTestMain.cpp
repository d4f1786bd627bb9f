// SPDX-License-Identifier: MIT
// Entry point of the view's GL tests. They always run on a private Xvfb
// server with Mesa's software renderer, so pixels are the same everywhere: when
// not yet under one, the program starts itself again through xvfb-run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <wx/app.h>
#include <wx/init.h>

#include "CVelmoraView.h"
#include "OvGuiWatchdog.h"
#include "OvParallel.h"
#include "OvXvfbRerun.h"

namespace {

bool ListingOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--gtest_list_tests")
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (ListingOnly(argc, argv)) {
        testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    if (!OvUnderXvfb())
        return OvRerunUnderXvfb(argc, argv);

    // As the program does, before anything opens a display.
    OvSplitOutlines::AllowThreads();
    // The outlines drawn beside the window take a thread for each range from
    // the process's budget, which a two-processor machine does not have.
    OvSetThreadBudgetLimit(std::max<size_t>(OvThreadBudgetLimit(), 2));
    testing::InitGoogleTest(&argc, argv);
    OvUsePrivateDesktop();
    OvInstallGuiWatchdog();
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the GL tests need an X display\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    OvCursorCache::Release();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
