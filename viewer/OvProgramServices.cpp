// SPDX-License-Identifier: MIT
#include "CVelmoraApp.h"
#include "OvFileDialogLogic.h"
#include "OvFilerSource.h"
#include "OvProfileStore.h"

namespace {

class OvNoFilers : public IOvFilerSource
{
public:
    std::vector<OvMeshFiler*> Filers() override { return {}; }
    OvMeshFiler* FindByExtension(const std::string&) override { return nullptr; }
};

} // namespace

OvProgramServices CreateProgramServices()
{
    OvProgramServices services;
    services.filers = std::make_unique<OvNoFilers>();
    return services;
}
