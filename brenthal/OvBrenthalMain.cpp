// SPDX-License-Identifier: MIT
#include "OvBrenthalMain.h"

#include "OvBrenthalCommands.h"
#include "OvStagedOutput.h"
#include "OvToolCommandLine.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <OSD.hxx>

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <streambuf>

namespace {

// Swallows everything written to it.
class OvNullBuffer : public std::streambuf
{
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// The tool's only report is its output file. OpenCASCADE reports transfer
// statistics through its default printers, and its readers write complaints
// about malformed files straight to std::cout and std::cerr; all of it goes
// nowhere. Standard output is closed off at the descriptor too, for C stdio.
// The standard error descriptor stays, for the sanitizers of test builds.
void SilenceConsole()
{
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    // The streams are flushed once more after every static object is gone, so
    // their buffer must outlive them all: it is never destroyed.
    static OvNullBuffer* const nowhere = new OvNullBuffer;
    std::cout.rdbuf(nowhere);
    std::cerr.rdbuf(nowhere);
    std::clog.rdbuf(nowhere);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

} // namespace

int RunBrenthal(int argc, const char* const* argv)
{
    SilenceConsole();
    // Memory faults and other signals inside the library become its exceptions,
    // which end the conversion as a failure. Floating-point traps stay off: the
    // library computes with infinities on purpose. Termination signals are then
    // taken back for the staged output.
    OSD::SetSignal(OSD_SignalMode_Set, Standard_False);
    OvStagedOutput::RemoveWhenTerminated();
    OvCommandLineInfo info;
    ParseToolCommandLine(argc, argv, info);
    if (const std::unique_ptr<OvCommand> command = CreateCommand(info))
        command->Execute();
    return 0;
}
