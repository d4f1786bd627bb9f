// SPDX-License-Identifier: MIT
#include "OvWxFileDialogs.h"

#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace {

// The parent of every dialog and message box here. It is null when there is no application object
// or no top window.
wxWindow* MainWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// The platform's default titles of the two dialogs.
const char* const kOpenTitle = "Open";
const char* const kSaveAsTitle = "Save As";

// Opens the platform's open dialog in the base class's initial folder with its filter. Only an
// existing file can be chosen. On cancel the result is false and chosenPath is left untouched.
class OvImportFileDialog : public OvBaseFileDialog
{
public:
    OvImportFileDialog(IOvFilerSource& filers, IOvProfileStore* store) : OvBaseFileDialog(true, filers, store) {}

protected:
    bool RunDialog(std::string& chosenPath) override
    {
        wxFileDialog dialog(MainWindow(), kOpenTitle, wxString::FromUTF8(m_strInitialDir), wxEmptyString,
                            PlatformWildcard(Filter()), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        chosenPath = dialog.GetPath().utf8_string();
        return true;
    }
};

class OvExportFileDialog : public OvBaseFileDialog
{
public:
    OvExportFileDialog(IOvFilerSource& filers, IOvProfileStore* store) : OvBaseFileDialog(false, filers, store) {}

protected:
    bool RunDialog(std::string& chosenPath) override
    {
        wxString folder = wxString::FromUTF8(m_strInitialDir);
        wxString name;
        // The loop shows the dialog again only when the user refuses to replace an existing file.
        // Each new round starts from the folder and name the user had.
        for (;;) {
            wxFileDialog dialog(MainWindow(), kSaveAsTitle, folder, name, PlatformWildcard(Filter()),
                                wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
            // The follower is declared after the dialog, so it is destroyed first and disconnects
            // its handler while the dialog still exists.
            OvExtensionFollower follower(dialog, Filter());
            // Gives the initial name the extension of the initially selected type, before any type
            // change fires the signal.
            follower.FixDefaultExtension();
            if (dialog.ShowModal() != wxID_OK)
                return false;
            const std::string typed = dialog.GetPath().utf8_string();
            const std::string path = WithDefaultExtension(typed, FilterExtension(Filter(), dialog.GetFilterIndex()));
            // The dialog asked about replacing the name as typed; a name that has
            // just gained its extension is asked about here.
            if (path != typed && wxFileExists(wxString::FromUTF8(path)) && !ConfirmReplace(path)) {
                folder = dialog.GetDirectory();
                name = dialog.GetFilename();
                continue;
            }
            chosenPath = path;
            return true;
        }
    }

private:
    // A Yes/No box with No as the default; it returns true only for Yes.
    static bool ConfirmReplace(const std::string& path)
    {
        const wxString question = wxString::Format("A file named \"%s\" already exists. Do you want to replace it?",
                                                   wxFileName(wxString::FromUTF8(path)).GetFullName());
        return wxMessageBox(question, kSaveAsTitle, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, MainWindow()) == wxYES;
    }
};

// GTK's notify::filter callback; follower is the object that connected it.
void OnFilterChanged(GObject*, GParamSpec*, gpointer follower)
{
    static_cast<OvExtensionFollower*>(follower)->FixDefaultExtension();
}

} // namespace

// For example, "STL|*.stl|" becomes "STL|*.stl"; several trailing bars are all removed.
wxString PlatformWildcard(const std::string& filter)
{
    std::string text = filter;
    while (!text.empty() && text.back() == '|')
        text.pop_back();
    return wxString::FromUTF8(text);
}

OvExtensionFollower::OvExtensionFollower(wxFileDialog& saveDialog, std::string barFilter)
    : dialog(saveDialog), filter(std::move(barFilter))
{
    // The handler id is kept so that the destructor disconnects exactly this connection.
    handler = g_signal_connect(dialog.GetHandle(), "notify::filter", G_CALLBACK(OnFilterChanged), this);
}

OvExtensionFollower::~OvExtensionFollower()
{
    g_signal_handler_disconnect(dialog.GetHandle(), handler);
}

void OvExtensionFollower::FixDefaultExtension()
{
    auto* chooser = GTK_FILE_CHOOSER(dialog.GetHandle());
    GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
    GSList* all = gtk_file_chooser_list_filters(chooser);
    // The position of the current type in the chooser's list, or -1 when no type is selected.
    const int index = current ? g_slist_index(all, current) : -1;
    // This frees only the list; the filters it points to stay owned by the chooser.
    g_slist_free(all);
    const std::string extension = FilterExtension(filter, index);
    gchar* typed = gtk_file_chooser_get_current_name(chooser);
    if (!typed)
        return;
    const std::string text = typed;
    g_free(typed);
    const std::string fixed = FixExtensionText(text, extension);
    // The name is replaced only when the extension actually changed it.
    if (fixed != text)
        gtk_file_chooser_set_current_name(chooser, fixed.c_str());
}

// open chooses the import dialog, otherwise the export dialog; both share the same filer source
// and profile store.
std::unique_ptr<OvBaseFileDialog> OvWxFileDialogFactory::CreateFileDialog(bool open)
{
    if (open)
        return std::make_unique<OvImportFileDialog>(filers, store);
    return std::make_unique<OvExportFileDialog>(filers, store);
}
