// SPDX-License-Identifier: MIT
#include "OvGuiWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtk/gtk.h>

#include <wx/toplevel.h>

#include "OvTestFolder.h"

namespace {

// The private desktop's folder; removed at a normal exit, and by the watchdog
// before it ends the program.
OvTestFolder* desktopFolder = nullptr;

void SetVariable(const char* name, const std::string& value)
{
    setenv(name, value.c_str(), 1);
}

void Say(const std::string& line)
{
    std::fprintf(stderr, "[ WATCHDOG ] %s\n", line.c_str());
}

[[noreturn]] void EndProgram()
{
    if (desktopFolder) {
        std::error_code ignored;
        std::filesystem::remove_all(desktopFolder->path, ignored);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}

// Dialogs of the toolkit and wx's own, which are plain toolkit windows.
bool IsDialog(GtkWindow* window)
{
    return GTK_IS_DIALOG(window) || gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_DIALOG;
}

// One line for an open window: what kind, its title (a message box's text when
// it has no title), the wx class that owns it and the toolkit's class.
std::string Describe(GtkWindow* window)
{
    std::string title = gtk_window_get_title(window) ? gtk_window_get_title(window) : "";
    if (title.empty() && GTK_IS_MESSAGE_DIALOG(window)) {
        gchar* text = nullptr;
        g_object_get(window, "text", &text, nullptr);
        title = text ? text : "";
        g_free(text);
    }
    std::string classes;
    for (wxWindow* owner : wxTopLevelWindows)
        if (owner->GetHandle() == GTK_WIDGET(window))
            classes = wxString(owner->GetClassInfo()->GetClassName()).utf8_string() + ", ";
    classes += G_OBJECT_TYPE_NAME(window);
    if (gtk_window_get_modal(window))
        classes += ", modal";
    if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP)
        classes += ", popup";
    return std::string(IsDialog(window) ? "dialog" : "window") + " \"" + title + "\" (" + classes + ")";
}

// Runs on the test's thread, from whichever main loop it is in (a modal
// dialog runs one of its own): names the visible windows and ends the program.
gboolean NameOpenWindowsAndEnd(gpointer)
{
    std::vector<std::string> dialogs, others;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_widget_get_visible(GTK_WIDGET(window)))
            (IsDialog(window) ? dialogs : others).push_back(Describe(window));
    }
    g_list_free(windows);
    std::sort(dialogs.begin(), dialogs.end());
    std::sort(others.begin(), others.end());
    if (dialogs.empty() && others.empty())
        Say("no window is open");
    for (const std::vector<std::string>* list : {&dialogs, &others})
        for (const std::string& line : *list)
            Say("open: " + line);
    EndProgram();
}

// True while the test's thread waits in its main loop for something to
// happen: a dialog nobody answers keeps it there.
std::atomic<bool> waitingForEvents {false};
GPollFunc toolkitPoll = nullptr;

gint PollNotingTheWait(GPollFD* fds, guint count, gint timeout)
{
    if (timeout != 0)
        waitingForEvents = true;
    const gint result = toolkitPoll(fds, count, timeout);
    waitingForEvents = false;
    return result;
}

// True while a process started by the test runs (a tool the test waits on).
bool ChildRunning()
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        std::string pid;
        if (children >> pid)
            return true;
    }
    return false;
}

// Gives each test `limit` of waiting: the time its thread spends waiting in
// the main loop with no tool of the test running. A test that waits on a
// dialog nobody answers uses it up within the limit; a test that a busy
// machine slows down works or waits on its tools, which does not count (ctest's
// timeout bounds it).
class GuiWatchdog : public testing::EmptyTestEventListener
{
public:
    explicit GuiWatchdog(std::chrono::seconds testLimit) : limit(testLimit), watcher([this] { Watch(); }) {}
    ~GuiWatchdog() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        watcher.join();
    }
    GuiWatchdog(const GuiWatchdog&) = delete;
    GuiWatchdog& operator=(const GuiWatchdog&) = delete;

    void OnTestStart(const testing::TestInfo& test) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        testName = std::string(test.test_suite_name()) + "." + test.name();
        started = Clock::now();
        waited = Clock::duration::zero();
        armed = true;
        changed.notify_all();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        armed = false;
        changed.notify_all();
    }

private:
    using Clock = std::chrono::steady_clock;

    void Watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        Clock::time_point sampled = Clock::now();
        while (!stopping) {
            if (!armed) {
                changed.wait(lock);
                sampled = Clock::now();
                continue;
            }
            changed.wait_for(lock, std::chrono::milliseconds(250));
            const Clock::time_point now = Clock::now();
            if (armed && waitingForEvents && !ChildRunning())
                waited += now - sampled;
            sampled = now;
            if (armed && waited >= limit)
                break;
        }
        if (stopping)
            return;
        const auto seconds = [](Clock::duration time) {
            return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(time).count());
        };
        Say(testName + " waited " + seconds(waited) + " s in " + seconds(Clock::now() - started) +
            " s for events nobody sent: it fails");
        lock.unlock();
        // Windows belong to the test's thread: it names them from its main
        // loop, which a test waiting on a dialog is running.
        GSource* source = g_idle_source_new();
        g_source_set_priority(source, G_PRIORITY_HIGH);
        g_source_set_callback(source, NameOpenWindowsAndEnd, nullptr, nullptr);
        g_source_attach(source, nullptr);
        g_source_unref(source);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        Say("the test's thread runs no main loop, so the open windows can't be named");
        EndProgram();
    }

    const std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable changed;
    std::string testName;
    Clock::time_point started;
    Clock::duration waited {};
    bool armed = false;
    bool stopping = false;
    std::thread watcher; // last: it starts with every other member in place
};

} // namespace

void OvUsePrivateDesktop()
{
    static OvTestFolder folder;
    desktopFolder = &folder;
    for (const char* name : {"config", "data", "cache", "state"})
        std::filesystem::create_directory(folder / name);
    SetVariable("XDG_CONFIG_HOME", folder / "config");
    SetVariable("XDG_DATA_HOME", folder / "data");
    SetVariable("XDG_CACHE_HOME", folder / "cache");
    SetVariable("XDG_STATE_HOME", folder / "state");
    SetVariable("GSETTINGS_BACKEND", "memory");
    SetVariable("NO_AT_BRIDGE", "1");
    SetVariable("GTK_USE_PORTAL", "0");
    SetVariable("GIO_USE_VFS", "local");
    SetVariable("GIO_USE_VOLUME_MONITOR", "unix");
}

void OvInstallGuiWatchdog(std::chrono::seconds limit)
{
    if (const char* seconds = std::getenv("VELMORA_GUI_TEST_SECONDS"))
        limit = std::chrono::seconds(std::atoi(seconds));
    // Every main loop of the test's thread, nested ones too, polls through
    // the default context's poll function.
    toolkitPoll = g_main_context_get_poll_func(nullptr);
    g_main_context_set_poll_func(nullptr, PollNotingTheWait);
    testing::UnitTest::GetInstance()->listeners().Append(new GuiWatchdog(limit));
}
