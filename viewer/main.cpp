// SPDX-License-Identifier: MIT
#include <cstdio>
#include <string>
#include <vector>

#include <wx/init.h>

#include "CVelmoraApp.h"
#include "OvCommandLine.h"

wxIMPLEMENT_APP_NO_MAIN(CVelmoraApp);

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    // Help and usage errors are answered before the toolkit starts, so they
    // need no display.
    const OvCommandLine commandLine = ParseCommandLine(arguments);
    if (commandLine.action == OvCommandLine::Action::Help) {
        std::fputs(HelpText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (commandLine.action == OvCommandLine::Action::UsageError) {
        std::fprintf(stderr, "Velmora: %s\n%s\n", commandLine.error.c_str(), UsageLine().c_str());
        return 2;
    }
    // The arguments are the program's own: the toolkit sees only the program's
    // name, so that no file is ever taken for one of its options.
    auto* app = new CVelmoraApp;
    app->SetCommandLine(std::move(arguments));
    wxApp::SetInstance(app);
    int toolkitArgumentCount = 1;
    return wxEntry(toolkitArgumentCount, argv);
}
