// SPDX-License-Identifier: MIT
#include <cstdio>
#include <malloc.h>
#include <string>
#include <vector>

#include <wx/init.h>

#include "CVelmoraApp.h"
#include "OvCommandLine.h"
#include "OvSplitOutlines.h"

wxIMPLEMENT_APP_NO_MAIN(CVelmoraApp);

int main(int argc, char** argv)
{
    // Mesa's software renderer allocates and frees its bins and vertex
    // batches over and over while it draws a large model. With the allocator's
    // defaults they come fresh from the kernel each time, zero-filled at a
    // page fault per page: a third of the drawing time of a 2,000,000-facet
    // model. Blocks up to 32 MiB come from the heap instead, and up to 128 MiB
    // of freed heap stays with the process for the next batch.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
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
    // The view draws the outlines of a large model on threads of their own,
    // each with its own X connection; Xlib is made safe for that before the
    // toolkit opens its connection.
    OvSplitOutlines::AllowThreads();
    // The arguments are the program's own: the toolkit sees only the program's
    // name, so that no file is ever taken for one of its options.
    auto* app = new CVelmoraApp;
    app->SetCommandLine(std::move(arguments));
    wxApp::SetInstance(app);
    int toolkitArgumentCount = 1;
    return wxEntry(toolkitArgumentCount, argv);
}
