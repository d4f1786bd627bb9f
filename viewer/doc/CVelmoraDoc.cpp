// SPDX-License-Identifier: MIT
#include "CVelmoraDoc.h"

#include <cstdlib>
#include <ctime>
#include <new>

#include "OvAtomicFile.h"
#include "OvFilerSource.h"
#include "OvMeshFiler.h"
#include "OvPath.h"
#include "OvReadAhead.h"

namespace {

const char* const kInvalidFormat = "Invalid file format.";
const char* const kCannotWrite = "Can not write to file.";

// The text the user reads for an exception that ended an open or a save.
std::string ExceptionText(const std::exception& error)
{
    if (const auto* filerError = dynamic_cast<const OvMeshFilerException*>(&error))
        return filerError->ErrorMessage();
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "Out of memory.";
    return error.what();
}

} // namespace

OvColour RandomColour()
{
    static bool seeded = false;
    if (!seeded) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        seeded = true;
    }
    const OvColour green = static_cast<OvColour>(std::rand() % 255);
    const OvColour blue = static_cast<OvColour>(std::rand() % 255);
    const OvColour red = static_cast<OvColour>(std::rand() % 255);
    return red | (green << 8) | (blue << 16);
}

bool WriteModelReplacing(OvMeshFiler& filer, const OvMeshModel& model, const std::string& path)
{
    // Every filer writes through the atomic file; a target it would refuse is
    // refused here before anything runs (a tool filer writes its OBJ file first).
    if (OvAtomicFile::CheckTarget(path) != 0)
        throw OvMeshFilerException(kCannotWrite);
    const bool written = (!model.groups.empty() && filer.supportsGroups) ? filer.WriteGroups(model, path)
                                                                         : filer.WriteMesh(model.mesh, path);
    // A cancelled tool wrote nothing, and the user chose it: no error.
    if (!written && filer.cancellable)
        return false;
    if (!written)
        throw OvMeshFilerException(kCannotWrite);
    return true;
}

namespace {

// The first group in name order takes the model colour, every further group a
// random one.
void RecolourModelGroups(OvMeshModel& model)
{
    const std::vector<std::string> names = model.GroupNames();
    for (size_t i = 0; i < names.size(); ++i)
        model.SetGroupColour(names[i], i == 0 ? model.colour : RandomColour());
}

} // namespace

CVelmoraDoc::CVelmoraDoc(IOvFilerSource& filerSource, IOvDocumentHost* documentHost)
    : filers(filerSource), host(documentHost), title("Untitled")
{}

bool CVelmoraDoc::OnNewDocument()
{
    DeleteContents();
    pathName.clear();
    modified = false;
    return true;
}

void CVelmoraDoc::DeleteContents()
{
    m_model.Reset();
    m_strSelectedGroup.clear();
    m_bWholeModel = true;
    RebuildGroupsPane();
}

template <typename Step> bool CVelmoraDoc::RunFileStep(Step step)
{
    std::string failure;
    {
        OvWaitCursor wait(host);
        try {
            return step();
        } catch (const std::exception& error) {
            failure = ExceptionText(error);
        }
    }
    ShowMessage(failure, OvMessageIcon::Error);
    return false;
}

bool CVelmoraDoc::OnOpenDocument(const std::string& path, OvReadAhead* readAhead)
{
    return RunFileStep([&] {
        OvMeshFiler* filer = FindFilerForPath(filers, path, OvFilerAccess::Read);
        // A file no filer reads is refused rather than shown as an empty model.
        if (!filer)
            throw OvMeshFilerException(kInvalidFormat);
        // The file is read into a model of its own, so that the document
        // keeps what it shows until the read has worked. A read that ends
        // with false is a cancelled tool: no message, nothing changed.
        OvMeshModel opened;
        const bool read = readAhead && readAhead->Holds(path) ? readAhead->Take(opened) : filer->Read(path, opened);
        if (!read)
            return false;
        opened.colour = RandomColour();
        opened.modelName = GetPathTitle(path);
        RecolourModelGroups(opened);
        m_model.Swap(opened);
        m_strSelectedGroup.clear();
        m_bWholeModel = true;
        modified = false;
        RebuildGroupsPane();
        return true;
    });
}

bool CVelmoraDoc::OnSaveDocument(const std::string& path)
{
    return RunFileStep([&] {
        OvMeshFiler* filer = FindFilerForPath(filers, path, OvFilerAccess::Write);
        if (!filer)
            throw OvMeshFilerException(kInvalidFormat);
        // False: the user cancelled the filer's tool, and nothing was written.
        return WriteModelReplacing(*filer, m_model, path);
    });
}

void CVelmoraDoc::DeleteGroup(const std::string& name)
{
    OvWaitCursor wait(host);
    m_model.DeleteGroup(name);
    if (!m_bWholeModel && m_strSelectedGroup == name) {
        m_strSelectedGroup.clear();
        m_bWholeModel = true;
    }
    UpdateAllViews(HINT_MODEL_CHANGED);
}

void CVelmoraDoc::RecolourGroups()
{
    RecolourModelGroups(m_model);
}

bool CVelmoraDoc::CanMergeShells() const
{
    return m_model.groups.size() > 1;
}

bool CVelmoraDoc::CanSplitShells() const
{
    return m_model.groups.size() == 1 || (m_model.groups.empty() && m_model.mesh.FacetCount() > 0);
}

void CVelmoraDoc::OnEditMergeShells()
{
    OvWaitCursor wait(host);
    m_model.groups.clear();
    m_model.currentGroup = nullptr;
    m_strSelectedGroup.clear();
    m_bWholeModel = true;
    RebuildGroupsPane();
    UpdateAllViews(HINT_MODEL_CHANGED);
}

void CVelmoraDoc::SetPathName(const std::string& path)
{
    pathName = path;
    const size_t slash = path.find_last_of('/');
    title = slash == std::string::npos ? path : path.substr(slash + 1);
}

void CVelmoraDoc::SetTitle(const std::string& documentTitle)
{
    title = documentTitle;
}

void CVelmoraDoc::UpdateAllViews(int hint)
{
    if (host)
        host->UpdateAllViews(hint);
}

void CVelmoraDoc::RebuildGroupsPane()
{
    if (host)
        host->RebuildGroupsPane();
}

void CVelmoraDoc::ShowMessage(const std::string& text, OvMessageIcon icon)
{
    if (host)
        host->ShowMessage(text, icon);
}
