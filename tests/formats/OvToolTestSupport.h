// SPDX-License-Identifier: MIT
// Helpers of the external-tool tests: a folder tree with a pretend program in
// it, small shell scripts standing in for the tools, and progress views that
// let a run end or cancel it the way the "Processing file" dialog does.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "OvFormatsTestSupport.h"
#include "OvMeshExternalToolReactor.h"
#include "OvPath.h"

class OvToolTreeTest : public testing::Test
{
protected:
    OvTestFolder folder;

    void SetUp() override
    {
        std::filesystem::create_directories(folder / "app");
        modulePath = folder / "app/Velmora";
        tempBefore = TempFolderEntries();
    }

    // A tool script at the relative path, runnable; the body follows "#!/bin/sh"
    // and sees in, out and mode taken from its three switches.
    std::string WriteTool(const std::string& relativePath, const std::string& body)
    {
        std::filesystem::create_directories(std::filesystem::path(folder / relativePath).parent_path());
        return WriteScript(folder, relativePath, "in=\"${1#/ovi:}\"; out=\"${2#/ovo:}\"; mode=\"${3#/ovx:}\"\n" + body);
    }

    // Nothing new in the private temporary folder, and no child process left.
    void ExpectCleanAfterRun()
    {
        EXPECT_EQ(TempFolderEntries(), tempBefore);
        ExpectNoChildLeft();
    }

    std::string modulePath;
    std::set<std::string> tempBefore;
};

// Stands in for the dialog: the waiter's end callback "posts" by setting a flag
// under a lock, and the view's loop handles it or cancels.
class OvTestProgressView
{
public:
    enum class Action
    {
        LetEnd, // wait for the posted end, then Finish
        CancelWhenMarked, // Cancel once the tool has made a "*.started" file in the watched folder
        CancelAfterEnd, // wait until the end was posted, then Cancel anyway
        ReturnAtOnce, // return without starting the waiter (a dialog that failed)
        ThrowAfterStart, // start the waiter, then throw
    };

    OvTestProgressView(Action viewAction, std::string watched = {})
        : action(viewAction), watchedFolder(std::move(watched))
    {}

    void operator()(OvToolProcessWaiter& waiter)
    {
        if (action == Action::ReturnAtOnce)
            return;
        ASSERT_TRUE(waiter.Start([this] {
            std::lock_guard<std::mutex> lock(mutex);
            ++posts;
            posted.notify_all();
        }));
        if (action == Action::ThrowAfterStart)
            throw std::runtime_error("view failed");
        if (action == Action::CancelWhenMarked) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!Marked() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            waiter.Cancel();
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        posted.wait(lock, [this] { return posts > 0; });
        lock.unlock();
        if (action == Action::CancelAfterEnd)
            waiter.Cancel();
        else
            waiter.Finish();
    }

    int Posts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return posts;
    }

    // Removes the tools' "*.started" markers from the watched folder.
    void RemoveMarkers()
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(watchedFolder, error))
            if (entry.path().extension() == ".started")
                std::filesystem::remove(entry.path(), error);
    }

private:
    bool Marked() const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(watchedFolder, error))
            if (entry.path().extension() == ".started")
                return true;
        return false;
    }

    Action action;
    std::string watchedFolder;
    std::mutex mutex;
    std::condition_variable posted;
    int posts = 0;
};

// A reactor whose view is the given test view (kept by reference).
inline std::unique_ptr<OvMeshExternalToolAsyncReactor> MakeReactor(OvTestProgressView& view)
{
    auto reactor = std::make_unique<OvMeshExternalToolAsyncReactor>();
    reactor->SetProgressView([&view](OvToolProcessWaiter& waiter) { view(waiter); });
    return reactor;
}
