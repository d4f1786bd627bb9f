// SPDX-License-Identifier: MIT
#include "OvMeshFilerRegistry.h"

#include "OvAsciiText.h"
#include "OvMesh3dmFiler.h"
#include "OvMesh3dsFiler.h"
#include "OvMeshFilerWithTool.h"
#include "OvMeshIvFiler.h"
#include "OvMeshObjFiler.h"
#include "OvMeshOffFiler.h"
#include "OvMeshSatFiler.h"
#include "OvMeshPlyFiler.h"
#include "OvMeshStlFiler.h"
#include "OvMeshVrmlFiler.h"
#include "OvPath.h"

OvMeshFilerRegistry::OvMeshFilerRegistry()
{
    // The filers keep this function and call back through the registry, so a question handler set
    // after construction still reaches them.
    const OvYesNoQuestion ask = [this](const std::string& question) { return Ask(question); };
    // The reactor must exist before the tool filers below, which keep only a raw pointer to it.
    toolReactor = std::make_unique<OvMeshExternalToolAsyncReactor>();
    // Made first for the tool filers to convert through; listed last.
    auto objFiler = std::make_unique<OvMeshObjFiler>();

    // The one ordered list: the dialogs show the formats in this order.
    filers.push_back(std::make_unique<OvMeshSatFiler>());
    filers.push_back(std::make_unique<OvMeshStlFiler>(ask));
    filers.push_back(std::make_unique<OvMeshIvFiler>());
    filers.push_back(std::make_unique<OvMeshOffFiler>());
    filers.push_back(std::make_unique<OvMesh3dsFiler>());
    filers.push_back(std::make_unique<OvMeshPlyFiler>(ask));
    filers.push_back(std::make_unique<OvMeshVrmlFiler>());
    filers.push_back(std::make_unique<OvMesh3dmFiler>());
    // The tools are looked for beside the running program.
    const std::string program = GetModulePath();
    // The tool filers keep objFiler.get(); moving the unique_ptr into the list later leaves that
    // object where it is, so the pointer stays valid.
    filers.push_back(std::make_unique<OvMeshSkpFiler>(program, objFiler.get(), toolReactor.get()));
    filers.push_back(std::make_unique<OvMeshStepFiler>(program, objFiler.get(), toolReactor.get()));
    filers.push_back(std::make_unique<OvMeshBrepFiler>(program, objFiler.get(), toolReactor.get()));
    filers.push_back(std::make_unique<OvMeshIgesFiler>(program, objFiler.get(), toolReactor.get()));
    filers.push_back(std::move(objFiler));

    // Built once all filers are listed; when two filers claim one extension, the later one in the
    // list wins.
    BuildExtensionMap();
}

OvMeshFilerRegistry::~OvMeshFilerRegistry()
{
    // Cleared first so the map never points at a filer already destroyed.
    byExtension.clear();
    // In list order, so filers that lean on later ones (the tool filers on the
    // OBJ filer) go first.
    for (auto& filer : filers)
        filer.reset();
    // Reset last: its destructor waits for cancelled runs, which may still clean up after tool
    // filers.
    toolReactor.reset();
}

OvMeshFilerRegistry& OvMeshFilerRegistry::Instance()
{
    // A function-local static, so its construction is thread-safe and happens on the first call.
    static OvMeshFilerRegistry registry;
    return registry;
}

void OvMeshFilerRegistry::BuildExtensionMap()
{
    byExtension.clear();
    for (const auto& filer : filers)
        for (const std::string& extension : filer->extensions)
            byExtension[extension] = filer.get();
}

OvMeshFiler* OvMeshFilerRegistry::FindByExtension(const std::string& extension) const
{
    std::string key = extension;
    // Keys are stored as the filers give them, so only lower-case extensions can be found; "STL"
    // becomes "stl" here.
    LowerAscii(key);
    const auto found = byExtension.find(key);
    return found == byExtension.end() ? nullptr : found->second;
}

std::vector<OvFileFilter> OvMeshFilerRegistry::FileFilters(bool forReading) const
{
    std::vector<OvFileFilter> entries;
    std::string allPatterns;
    for (const auto& filer : filers) {
        if (!(forReading ? filer->canRead : filer->canWrite))
            continue;
        std::string patterns;
        for (const std::string& extension : filer->extensions)
            patterns += (patterns.empty() ? "*." : ";*.") + extension;
        entries.push_back({filer->description + " (" + patterns + ")", patterns});
        allPatterns += (allPatterns.empty() ? "" : ";") + patterns;
    }
    // Put in front only after the loop, because allPatterns is complete only then.
    entries.insert(entries.begin(), {"All known formats (" + allPatterns + ")", allPatterns});
    return entries;
}

void OvMeshFilerRegistry::SetQuestionHandler(OvYesNoQuestion handler)
{
    questionHandler = std::move(handler);
}

bool OvMeshFilerRegistry::Ask(const std::string& question) const
{
    // Without a handler every question is answered Yes.
    return questionHandler ? questionHandler(question) : true;
}

void OvMeshFilerRegistry::SetToolProgressView(OvToolProgressView view)
{
    toolReactor->SetProgressView(std::move(view));
}
