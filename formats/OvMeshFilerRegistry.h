// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OvMeshExternalToolReactor.h"
#include "OvMeshFiler.h"
#include "OvYesNoQuestion.h"

// One entry of a file dialog's type list: the label shown ("Lithography (*.stl)")
// and the patterns it selects ("*.stl", several joined by ";").
struct OvFileFilter
{
    std::string label;
    std::string patterns;
};

// Owns one instance of every format filer in a fixed order: the order of the
// file dialogs' type lists. Filers are found by extension.
class OvMeshFilerRegistry
{
public:
    // In list order; owned.
    std::vector<std::unique_ptr<OvMeshFiler>> filers;
    // Lower-case extension to filer; the values point into `filers`.
    std::map<std::string, OvMeshFiler*> byExtension;
    // The one reactor, lent to the tool filers; made before them, destroyed after.
    std::unique_ptr<OvMeshExternalToolAsyncReactor> toolReactor;

    OvMeshFilerRegistry();
    ~OvMeshFilerRegistry();
    OvMeshFilerRegistry(const OvMeshFilerRegistry&) = delete;
    OvMeshFilerRegistry& operator=(const OvMeshFilerRegistry&) = delete;

    // The process's registry, made on the first call (never made when nothing
    // asks for it) and destroyed at exit.
    static OvMeshFilerRegistry& Instance();

    // The filer of an extension given without its dot, in any case; null when
    // no filer has it (an empty extension included).
    OvMeshFiler* FindByExtension(const std::string& extension) const;

    // The type list of the import (forReading) or export dialog: first
    // "All known formats (...)" with every pattern, then one entry per filer
    // that can read (or write), in list order.
    std::vector<OvFileFilter> FileFilters(bool forReading) const;

    // Who answers the filers' Yes/No questions. Until one is set every question
    // is answered Yes (the binary layout of STL).
    void SetQuestionHandler(OvYesNoQuestion handler);

    // What shows the progress of an external tool run (the viewer's "Processing
    // file" dialog). Until one is set a run simply waits for the tool.
    void SetToolProgressView(OvToolProgressView view);

private:
    bool Ask(const std::string& question) const;
    void BuildExtensionMap();

    OvYesNoQuestion questionHandler;
};
