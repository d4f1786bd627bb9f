// SPDX-License-Identifier: MIT
// The main of the GUI test programs: the toolkit starts once for the whole run,
// with the test program as the viewer application, in a desktop of its own and
// watched, so that no test can hang the run.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "CVelmoraApp.h"
#include "CVelmoraView.h"
#include "OvGuiWatchdog.h"

namespace {

class ToolkitEnvironment : public testing::Environment
{
public:
    ToolkitEnvironment(int& argc, char** argv) : count(argc), values(argv) {}
    void SetUp() override
    {
        wxApp::SetInstance(new CVelmoraApp);
        ASSERT_TRUE(wxEntryStart(count, values)) << "no display: run under xvfb-run";
        wxTheApp->SetExitOnFrameDelete(false);
        delete wxLog::SetActiveTarget(new wxLogStderr);
    }
    void TearDown() override
    {
        OvCursorCache::Release();
        wxEntryCleanup();
    }

private:
    int& count;
    char** values;
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OvUsePrivateDesktop();
    OvInstallGuiWatchdog();
    testing::AddGlobalTestEnvironment(new ToolkitEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}
