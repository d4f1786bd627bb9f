// SPDX-License-Identifier: MIT
#include "OvBrenthalMain.h"

#include "OvBrenthalCommands.h"
#include "OvToolCommandLine.h"

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>

int RunBrenthal(int argc, const char* const* argv)
{
    // OpenCASCADE reports transfer statistics and warnings on the console
    // through its default printers; the tool stays silent.
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    OvCommandLineInfo info;
    ParseToolCommandLine(argc, argv, info);
    if (const std::unique_ptr<OvCommand> command = CreateCommand(info))
        command->Execute();
    return 0;
}
