// SPDX-License-Identifier: MIT
// The real program started as a user starts it: on the test's X server, under
// a window manager (which resizes the new window a few times before showing
// it), closed from its window. From start to close it prints nothing.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OvTestFolder.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Starts a program with standard output and error going to errorPath; -1 when
// it cannot be started.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& errorPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Ends a child (if still there) and reaps it; returns its exit status.
int EndAndReap(pid_t pid, bool kill)
{
    if (kill)
        ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Polls condition until it holds or the time is up; generous, since the
// machine may be busy: the answer, not the time, is what is checked.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

std::string WindowName(Display* display, Window window)
{
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return std::string();
    std::string text = name;
    XFree(name);
    return text;
}

// The window with that title anywhere in the tree (a window manager puts the
// program's window inside its own frame); 0 when there is none.
Window FindWindow(Display* display, Window parent, const std::string& title)
{
    if (WindowName(display, parent) == title)
        return parent;
    Window root = 0, grandParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &grandParent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindWindow(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

bool IsMapped(Display* display, Window window)
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// True once the view has drawn its background: the dark grey at the top of
// its gradient, a colour nothing else in the window has.
bool ShowsTheView(Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool found = false;
    for (int y = 0; y < image->height && !found; y += 2)
        for (int x = 0; x < image->width && !found; x += 2) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
            found = std::abs(r - 82) <= 3 && std::abs(g - 82) <= 3 && std::abs(b - 82) <= 3;
        }
    XDestroyImage(image);
    return found;
}

void AskToClose(Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

bool HasWindowManager(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int result = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    if (data)
        XFree(data);
    return result == Success && count == 1;
}

class StartTest : public testing::Test
{
protected:
    OvTestFolder temp;
    std::unique_ptr<Display, int (*)(Display*)> display {XOpenDisplay(nullptr), XCloseDisplay};
    pid_t windowManager = -1;

    void SetUp() override
    {
        ASSERT_TRUE(display) << "no display: run under xvfb-run";
        // A new user: no settings yet, and none written outside the test's folder.
        setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        // What the program leaks at exit is not this test's subject.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        windowManager = Spawn({"/usr/bin/openbox"}, temp / "openbox.txt");
        ASSERT_NE(windowManager, -1) << "openbox is missing (scripts/setup.sh installs it)";
        ASSERT_TRUE(WaitFor([&] { return HasWindowManager(display.get()); })) << ReadFileBytes(temp / "openbox.txt");
    }

    void TearDown() override
    {
        if (windowManager != -1)
            EndAndReap(windowManager, true);
        // The manager's check window goes with it; the next test starts its own.
        WaitFor([&] { return !HasWindowManager(display.get()); }, std::chrono::seconds(10));
    }
};

TEST_F(StartTest, StartAndCloseWriteNothingOnStandardError)
{
    struct Case
    {
        const char* file; // on the command line, or null
        const char* title;
    };
    const Case cases[] = {
        {nullptr, "Untitled - Velmora"},
        {"/usr/share/assimp/models/OBJ/spider.obj", "spider.obj - Velmora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string errors = temp / (std::string("stderr-") + (c.file ? "file" : "empty") + ".txt");
        std::vector<std::string> arguments = {OV_VELMORA_PROGRAM};
        if (c.file)
            arguments.push_back(c.file);
        const pid_t velmora = Spawn(arguments, errors);
        ASSERT_NE(velmora, -1);
        Window window = 0;
        const bool shown = WaitFor([&] {
            window = FindWindow(display.get(), DefaultRootWindow(display.get()), c.title);
            return window && IsMapped(display.get(), window) && ShowsTheView(display.get(), window);
        });
        if (!shown) {
            EndAndReap(velmora, true);
            FAIL() << "no window \"" << c.title << "\" showing the view; stderr:\n" << ReadFileBytes(errors);
        }
        AskToClose(display.get(), window);
        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(velmora, &status, WNOHANG) == velmora; });
        if (!ended)
            status = EndAndReap(velmora, true);
        EXPECT_TRUE(ended) << "the program did not end when its window was closed";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadFileBytes(errors), "");
    }
}

} // namespace
