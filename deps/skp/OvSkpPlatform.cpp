// SPDX-License-Identifier: MIT
// The SketchUp backend Quillet ships with on Linux. The SketchUp SDK is a
// closed library for Windows only, and no other reader or writer of .skp files
// exists here: opening any file fails, and no writer application exists.
#include "OvSkpApi.h"

namespace {

class UnavailableReader : public IOvSkpReaderApplication
{
public:
    OvSkpResult Open(const std::string&, std::shared_ptr<IOvSkpDocument>& document) override
    {
        document.reset();
        return kOvSkpFail;
    }
};

} // namespace

OvSkpResult GetSkpReaderApplication(std::shared_ptr<IOvSkpReaderApplication>& application)
{
    application = std::make_shared<UnavailableReader>();
    return kOvSkpOk;
}

std::shared_ptr<IOvSkpWriterApplication> GetSkpWriterApplication()
{
    throw OvSkpException("SketchUp files can't be written on this platform.");
}

bool OvSkpPlatformHandlesFiles()
{
    return false;
}
