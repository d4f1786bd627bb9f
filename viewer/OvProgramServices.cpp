// SPDX-License-Identifier: MIT
// The program's own services: the filer registry and the settings file.
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "CVelmoraApp.h"
#include "OvExternalToolDialog.h"
#include "OvFileDialogLogic.h"
#include "OvFilerSource.h"
#include "OvMeshFilerRegistry.h"
#include "OvProfileStore.h"
#include "OvSettingsProfileStore.h"

namespace {

// A filer's Yes/No question, asked over the main window in a plain box (the
// toolkit would add a question icon to a Yes/No box of its own accord); the
// wait cursor of the write it interrupts steps aside meanwhile.
bool AskUser(const std::string& question)
{
    wxBusyCursorSuspender normalCursor;
    return wxMessageBox(wxString::FromUTF8(question), "Velmora", wxYES_NO | wxICON_NONE,
                        wxTheApp ? wxTheApp->GetTopWindow() : nullptr) == wxYES;
}

// The process's filer registry, made on first use only.
class OvRegistryFilerSource : public IOvFilerSource
{
public:
    std::vector<OvMeshFiler*> Filers() override
    {
        std::vector<OvMeshFiler*> list;
        for (const auto& filer : Registry().filers)
            list.push_back(filer.get());
        return list;
    }
    OvMeshFiler* FindByExtension(const std::string& extension) override
    {
        return Registry().FindByExtension(extension);
    }

private:
    OvMeshFilerRegistry& Registry()
    {
        OvMeshFilerRegistry& registry = OvMeshFilerRegistry::Instance();
        if (!questionsRouted) {
            registry.SetQuestionHandler(AskUser);
            registry.SetToolProgressView(ShowToolProgress);
            questionsRouted = true;
        }
        return registry;
    }
    bool questionsRouted = false;
};

} // namespace

OvProgramServices CreateProgramServices()
{
    OvProgramServices services;
    services.filers = std::make_unique<OvRegistryFilerSource>();
    services.profile = std::make_unique<OvSettingsProfileStore>();
    return services;
}
