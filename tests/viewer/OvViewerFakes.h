// SPDX-License-Identifier: MIT
// Test doubles for the viewer's document layer: filers that succeed, throw, end
// with false or know groups, a host that records what the document asks of the
// window system, an in-memory profile and scripted file dialogs.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "OvAtomicFile.h"
#include "OvDocumentHost.h"
#include "OvFileDialogLogic.h"
#include "OvFilerSource.h"
#include "OvMeshFiler.h"
#include "OvProfileStore.h"

// Chosen per filer. Every read, and every write after its partial output, consults it through
// Proceed.
enum class FakeOutcome
{
    Succeed,
    Throw, // OvMeshFilerException "Damaged file." at line 7
    ReturnFalse,
    OutOfMemory,
    InvalidArgument,
};

class FakeFiler : public OvMeshFiler
{
public:
    FakeOutcome outcome = FakeOutcome::Succeed;
    // ReadGroups adds one triangle per name, each 5 units further along x. With {"Wheel", "Body"},
    // Wheel spans x 0 to 1 and Body spans x 5 to 6, so the whole model's largest x is 6.
    std::vector<std::string> groupNames; // read into these groups, one triangle each
    // One entry per overridden call, in call order. The entry is added before the outcome is
    // applied, so a failed call is recorded too.
    std::vector<std::string> calls; // "ReadGroups", "ReadMesh", "WriteGroups", "WriteMesh"
    std::vector<std::thread::id> readThreads; // the thread of each read

    // description, canRead, canWrite and supportsGroups belong to the OvMeshFiler base and are set
    // here straight from the arguments.
    FakeFiler(const std::string& text, std::vector<std::string> exts, bool reads, bool writes, bool groups)
    {
        description = text;
        for (const std::string& e : exts)
            AddExtension(e);
        canRead = reads;
        canWrite = writes;
        supportsGroups = groups;
    }

    bool ReadGroups(const std::string&, OvMeshModel& model) override
    {
        calls.push_back("ReadGroups");
        readThreads.push_back(std::this_thread::get_id());
        // The call and its thread are recorded before the outcome check, so tests see reads that
        // failed or threw.
        if (!Proceed())
            return false;
        float x = 0;
        for (const std::string& name : groupNames) {
            const size_t f = model.mesh.AddTriangle({{{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}}});
            model.Group(name)->AddParentFacet(f);
            x += 5;
        }
        return true;
    }
    bool ReadMesh(const std::string&, OvMesh3d& mesh) override
    {
        calls.push_back("ReadMesh");
        readThreads.push_back(std::this_thread::get_id());
        if (!Proceed())
            return false;
        // The triangle is added whatever the path, so a successful ReadMesh always yields exactly
        // one facet.
        mesh.AddTriangle({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
        return true;
    }
    bool WriteGroups(const OvMeshModel& model, const std::string& path) override
    {
        calls.push_back("WriteGroups");
        // The output is text such as "groups 2" or "facets 1", which tests compare byte for byte.
        return Write(path, "groups " + std::to_string(model.groups.size()));
    }
    bool WriteMesh(const IOvMesh3d& mesh, const std::string& path) override
    {
        calls.push_back("WriteMesh");
        return Write(path, "facets " + std::to_string(mesh.FacetCount()));
    }

private:
    bool Proceed()
    {
        switch (outcome) {
        case FakeOutcome::Throw:
            throw OvMeshFilerException("Damaged file.", 7);
        case FakeOutcome::ReturnFalse:
            return false;
        case FakeOutcome::OutOfMemory:
            throw std::bad_alloc();
        case FakeOutcome::InvalidArgument:
            throw std::invalid_argument("bad argument");
        case FakeOutcome::Succeed:
            break;
        }
        return true;
    }
    // Writes part of the text before failing, as a real writer would, through
    // the atomic file every real writer uses: only a whole write replaces the
    // target.
    bool Write(const std::string& path, const std::string& text)
    {
        OvAtomicFile file;
        // A Create failure throws before anything is written, whatever the outcome.
        if (!file.Create(path))
            throw OvMeshFilerException("Can not write to file.");
        // Any outcome other than Succeed writes "half" into the atomic file, so a test can tell a
        // partial write from a whole one.
        const std::string written = outcome == FakeOutcome::Succeed ? text : "half";
        if (!file.Write(written.data(), written.size()))
            throw OvMeshFilerException("Can not write to file.");
        // Proceed may throw or return false here, after the partial write. Either way Commit is
        // skipped, and the target keeps its earlier content.
        if (!Proceed())
            return false;
        if (!file.Commit())
            throw OvMeshFilerException("Can not write to file.");
        return true;
    }
};

class FakeFilerSource : public IOvFilerSource
{
public:
    // Each filer sits in its own heap allocation, so references returned by Add stay valid as the
    // vector grows. Tests may also push derived filers here directly.
    std::vector<std::unique_ptr<FakeFiler>> owned;

    FakeFiler& Add(const std::string& text, std::vector<std::string> exts, bool reads, bool writes, bool groups)
    {
        owned.push_back(std::make_unique<FakeFiler>(text, std::move(exts), reads, writes, groups));
        return *owned.back();
    }
    std::vector<OvMeshFiler*> Filers() override
    {
        std::vector<OvMeshFiler*> list;
        // The filers are listed in the order they were added.
        for (auto& f : owned)
            list.push_back(f.get());
        return list;
    }
    OvMeshFiler* FindByExtension(const std::string& extension) override
    {
        // Only the requested extension is lowercased, so "STL" finds a filer registered with
        // "stl".
        std::string lower = extension;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (auto& f : owned)
            for (const std::string& e : f->extensions)
                if (e == lower)
                    return f.get();
        // Null when no filer has the extension.
        return nullptr;
    }
};

// Records every request as a short word, in order.
class RecordingHost : public IOvDocumentHost
{
public:
    // The requests in order, for example "wait", "message-while-waiting", "endwait". Tests compare
    // the whole sequence.
    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::string title;
    // Counts open BeginWaitCursor calls. A message shown while it is above zero is logged as
    // "message-while-waiting".
    int waitDepth = 0;

    void UpdateAllViews(int hint) override { events.push_back("hint" + std::to_string(hint)); }
    void InitialUpdateViews() override { events.push_back("initial"); }
    void RebuildGroupsPane() override { events.push_back("rebuild"); }
    void SetTitle(const std::string& documentTitle) override { title = documentTitle; }
    void ShowMessage(const std::string& text, OvMessageIcon icon) override
    {
        // Indexed by the icon's underlying integer value, so each name's position has to follow
        // the enum's order.
        static const char* const iconNames[] = {"none", "info", "exclamation", "error"};
        messages.push_back(std::string(iconNames[static_cast<int>(icon)]) + ": " + text);
        events.push_back(waitDepth ? "message-while-waiting" : "message");
    }
    void BeginWaitCursor() override
    {
        ++waitDepth;
        events.push_back("wait");
    }
    void EndWaitCursor() override
    {
        --waitDepth;
        events.push_back("endwait");
    }
    // The title and waitDepth survive Clear; only the two logs are emptied.
    void Clear()
    {
        events.clear();
        messages.clear();
    }
};

class MemoryProfile : public IOvProfileStore
{
public:
    // Keys are the full profile paths. A read of an absent key returns false and leaves out
    // unchanged. Writes always succeed and overwrite any earlier value.
    std::map<std::string, std::string> values;
    bool ReadString(const std::string& path, std::string& out) override
    {
        auto it = values.find(path);
        if (it == values.end())
            return false;
        out = it->second;
        return true;
    }
    bool WriteString(const std::string& path, const std::string& value) override
    {
        values[path] = value;
        return true;
    }
};

// A dialog that answers from a script: each run takes the next answer (a path,
// or "" for Cancel) and records the folder it started in. Like the platform's
// dialogs it leaves remembering the folder to OvBaseFileDialog.
struct DialogScript
{
    // explicit, so a script comes only from a deliberate DialogScript {{...}}, for example
    // {"a.stl", ""} to accept once and then cancel.
    explicit DialogScript(std::vector<std::string> scriptedAnswers = {}) : answers(std::move(scriptedAnswers)) {}
    std::vector<std::string> answers;
    // The index of the next answer to hand out. Runs past the end get "" and so cancel.
    size_t next = 0;
    // These three vectors gain one entry per run, cancelled runs included: the starting folder,
    // whether it was an open dialog, and the filter string.
    std::vector<std::string> startFolders;
    std::vector<bool> openFlags;
    std::vector<std::string> filters;
};

class ScriptedDialog : public OvBaseFileDialog
{
public:
    ScriptedDialog(bool open, IOvFilerSource& filers, IOvProfileStore* store, DialogScript& dialogScript)
        : OvBaseFileDialog(open, filers, store), script(dialogScript)
    {}

protected:
    bool RunDialog(std::string& chosenPath) override
    {
        // m_strInitialDir is the base dialog's folder when the run starts, that is, whatever it
        // restored from the profile.
        script.startFolders.push_back(m_strInitialDir);
        script.openFlags.push_back(IsOpenDialog());
        script.filters.push_back(Filter());
        // An exhausted script answers "", which cancels like an explicit empty answer.
        const std::string answer = script.next < script.answers.size() ? script.answers[script.next++] : "";
        if (answer.empty())
            return false;
        chosenPath = answer;
        return true;
    }

private:
    DialogScript& script;
};

// Every dialog it creates shares the factory's one script by reference. One script can therefore
// cover several dialogs within a single command, such as Open asking again after a rejected file.
class ScriptedDialogFactory : public IOvFileDialogFactory
{
public:
    ScriptedDialogFactory(IOvFilerSource& filerSource, IOvProfileStore* profileStore)
        : filers(filerSource), store(profileStore)
    {}
    // Tests assign a new script before each command. A dialog already created would still hold a
    // reference to this same member.
    DialogScript script;
    std::unique_ptr<OvBaseFileDialog> CreateFileDialog(bool open) override
    {
        return std::make_unique<ScriptedDialog>(open, filers, store, script);
    }

private:
    IOvFilerSource& filers;
    IOvProfileStore* store;
};
