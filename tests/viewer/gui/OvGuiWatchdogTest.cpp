// SPDX-License-Identifier: MIT
// The watchdog's own check: a test that waits on dialogs nobody answers ends
// the program within its limit, naming the dialogs. Disabled in the suite;
// tests/viewer/gui/CMakeLists.txt runs it alone with a limit of a few seconds.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/dialog.h>

namespace {

TEST(GuiWatchdogTest, DISABLED_DialogsNobodyAnswersAreNamed)
{
    wxDialog settings(nullptr, wxID_ANY, "Export settings");
    // The toolkit's own question, asked from the main loop of a modal dialog,
    // as the file chooser asks before it replaces a file.
    settings.CallAfter([&settings] {
        GtkWidget* question = gtk_message_dialog_new(GTK_WINDOW(settings.GetHandle()), GTK_DIALOG_MODAL,
                                                     GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "Replace the file?");
        gtk_dialog_run(GTK_DIALOG(question));
        gtk_widget_destroy(question);
    });
    settings.ShowModal();
    ADD_FAILURE() << "the dialogs were answered";
}

} // namespace
