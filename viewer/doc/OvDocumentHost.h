// SPDX-License-Identifier: MIT
// What the document and its controller need from the window system: views to
// tell, the Groups pane to rebuild, message boxes and the wait cursor. The main
// frame implements it; tests record the calls.
#pragma once

#include <string>

// Update hints, always sent to every view with no sender and no hint object.
inline constexpr int HINT_MODEL_CHANGED = 1;
inline constexpr int HINT_SELECTION_CHANGED = 2;

enum class OvMessageIcon
{
    None,
    Information,
    Exclamation,
    Error,
};

class IOvDocumentHost
{
public:
    virtual ~IOvDocumentHost() = default;

    // Every view hears the hint (1 model changed, 2 selection changed).
    virtual void UpdateAllViews(int hint) = 0;
    // Every view drops what it recorded and refits its camera, as after an open.
    virtual void InitialUpdateViews() = 0;
    // Rebuilds the Groups pane from the active document; nothing while there is no
    // main window yet.
    virtual void RebuildGroupsPane() = 0;
    // The window title follows the document's title.
    virtual void SetTitle(const std::string& documentTitle) = 0;
    virtual void ShowMessage(const std::string& text, OvMessageIcon icon) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// Shows the wait cursor for the life of the object.
class OvWaitCursor
{
public:
    explicit OvWaitCursor(IOvDocumentHost* host) : owner(host)
    {
        if (owner)
            owner->BeginWaitCursor();
    }
    ~OvWaitCursor()
    {
        if (owner)
            owner->EndWaitCursor();
    }
    OvWaitCursor(const OvWaitCursor&) = delete;
    OvWaitCursor& operator=(const OvWaitCursor&) = delete;

private:
    IOvDocumentHost* owner;
};
