// SPDX-License-Identifier: MIT
#include "CVelmoraDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <vector>

#include "OvFilerSource.h"
#include "OvMeshFiler.h"
#include "OvPath.h"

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

// The mode a new file gets from the process's umask.
mode_t DefaultFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Creates an empty, uniquely named file beside path that keeps path's
// extension (some filers and tools decide by it), with the mode the target has
// or would get. Returns its path; throws when the folder cannot take it.
std::string MakeSiblingTempFile(const std::string& path)
{
    const std::string extension = GetPathExtension(path);
    const std::string suffix = extension.empty() ? std::string() : "." + extension;
    std::string pattern = GetPathFolder(path) + "." + GetPathTitle(path) + ".velmora-XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        throw OvMeshFilerException(kCannotWrite);
    struct stat target
    {};
    const mode_t mode = stat(path.c_str(), &target) == 0 ? (target.st_mode & 07777) : DefaultFileMode();
    const bool modeSet = fchmod(fd, mode) == 0;
    const bool closed = close(fd) == 0;
    std::string tempPath(buffer.data());
    if (!modeSet || !closed) {
        std::remove(tempPath.c_str());
        throw OvMeshFilerException(kCannotWrite);
    }
    return tempPath;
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
    const std::string tempPath = MakeSiblingTempFile(path);
    try {
        const bool written = (!model.groups.empty() && filer.supportsGroups) ? filer.WriteGroups(model, tempPath)
                                                                             : filer.WriteMesh(model.mesh, tempPath);
        if (!written && filer.cancellable) {
            std::remove(tempPath.c_str());
            return false;
        }
        if (!written || std::rename(tempPath.c_str(), path.c_str()) != 0)
            throw OvMeshFilerException(kCannotWrite);
    } catch (...) {
        std::remove(tempPath.c_str());
        throw;
    }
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

bool CVelmoraDoc::OnOpenDocument(const std::string& path)
{
    std::string failure;
    {
        OvWaitCursor wait(host);
        try {
            OvMeshFiler* filer = filers.FindByExtension(GetPathExtension(path));
            // A file no filer reads is refused rather than shown as an empty model.
            if (!filer || !filer->canRead)
                throw OvMeshFilerException(kInvalidFormat);
            // The file is read into a model of its own, so that the document
            // keeps what it shows until the read has worked. A read that ends
            // with false is a cancelled tool: no message, nothing changed.
            OvMeshModel opened;
            if (!filer->Read(path, opened))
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
        } catch (const std::exception& error) {
            failure = ExceptionText(error);
        }
    }
    ShowMessage(failure, OvMessageIcon::Error);
    return false;
}

bool CVelmoraDoc::OnSaveDocument(const std::string& path)
{
    std::string failure;
    {
        OvWaitCursor wait(host);
        try {
            OvMeshFiler* filer = filers.FindByExtension(GetPathExtension(path));
            if (!filer || !filer->canWrite)
                throw OvMeshFilerException(kInvalidFormat);
            // False: the user cancelled the filer's tool, and nothing was written.
            return WriteModelReplacing(*filer, m_model, path);
        } catch (const std::exception& error) {
            failure = ExceptionText(error);
        }
    }
    ShowMessage(failure, OvMessageIcon::Error);
    return false;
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
