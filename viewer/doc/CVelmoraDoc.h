// SPDX-License-Identifier: MIT
// The one document of the viewer: the model being viewed, the group selection,
// reading and writing through the filers, and the mesh-editing commands. Every
// change to the model is announced to the views through the host.
#pragma once

#include <string>

#include "OvDocumentHost.h"
#include "OvMeshModel.h"

class IOvFilerSource;
class OvMeshFiler;
class OvReadAhead;

// A colour with each channel 0 to 254; the generator is seeded with the time on
// the first call of the process.
OvColour RandomColour();

class CVelmoraDoc
{
public:
    OvMeshModel m_model;
    bool m_bWholeModel = true;
    // Meaningful only while m_bWholeModel is false.
    std::string m_strSelectedGroup;

    CVelmoraDoc(IOvFilerSource& filerSource, IOvDocumentHost* documentHost);
    CVelmoraDoc(const CVelmoraDoc&) = delete;
    CVelmoraDoc& operator=(const CVelmoraDoc&) = delete;

    void SetHost(IOvDocumentHost* documentHost) { host = documentHost; }
    IOvDocumentHost* Host() const { return host; }

    // Empties the document and forgets its path.
    bool OnNewDocument();
    // Empties the model, selects the whole model and rebuilds the Groups pane.
    void DeleteContents();
    // Reads the file into a model of its own and, when that worked, shows it
    // (the whole model selected). False after an error box, or silently when the
    // user cancelled the filer's tool; the document then stays exactly as it was.
    // A read ahead that holds the path gives the model instead of a new read.
    bool OnOpenDocument(const std::string& path, OvReadAhead* readAhead = nullptr);
    // Writes the model to the path through the filer of its extension. The file is
    // written beside the target and renamed over it only when every write worked,
    // so a failed save leaves an earlier file as it was. False after an error
    // box, or silently when the user cancelled the filer's tool.
    bool OnSaveDocument(const std::string& path);

    std::string GetSelectedGroupName() const { return m_strSelectedGroup; }
    // Removes one group (case-insensitive look-up) with the facets only it held
    // (OvMeshModel::DeleteGroup) and tells the views.
    void DeleteGroup(const std::string& name);
    // The first group takes the model colour, every further group a random one.
    void RecolourGroups();

    void OnEditInvertFacets();
    void OnEditUnifyNormals();
    void OnEditFillHoles();
    void OnEditMergeShells();
    void OnEditSplitShells();
    bool CanMergeShells() const;
    bool CanSplitShells() const;

    // Path, title and modified flag, kept by the SDI controller as the
    // framework keeps them for its documents.
    const std::string& GetPathName() const { return pathName; }
    const std::string& GetTitle() const { return title; }
    bool IsModified() const { return modified; }
    void SetPathName(const std::string& path);
    void SetTitle(const std::string& documentTitle);
    void SetModifiedFlag(bool isModified) { modified = isModified; }

    void UpdateAllViews(int hint);

private:
    void RebuildGroupsPane();
    void ShowMessage(const std::string& text, OvMessageIcon icon);
    // Runs an open or save step under the wait cursor; an exception it throws
    // is shown in an error box once the cursor is gone, and the result is false.
    template <typename Step> bool RunFileStep(Step step);
    // Runs a repair that counts what it changed on the whole model or the
    // selected group, then reports the count in the format's words.
    void RunCountedRepair(size_t (OvMeshModel::*onModel)(), size_t (OvMeshModel::*onGroup)(const std::string&),
                          const char* report);

    IOvFilerSource& filers;
    IOvDocumentHost* host;
    std::string pathName;
    std::string title;
    bool modified = false;
};

// Writes the model to path through the filer, whose atomic file replaces path
// only when the write worked. False when the user cancelled the filer's tool
// (nothing written). Throws OvMeshFilerException ("Can not write to file." for
// a target the user could not write, or when another filer ended with false);
// an earlier file at path stays as it was on every failure and on a cancel.
[[nodiscard]] bool WriteModelReplacing(OvMeshFiler& filer, const OvMeshModel& model, const std::string& path);
