// SPDX-License-Identifier: MIT
// The external-tool road: the tool search (first and remembered), the cost of
// one tool run (start, wait, reap) with and without the waiter thread, and a
// round trip of the 2,000,000-triangle torus through a tool that only copies,
// which is what the road adds to any conversion. Prints figures; asserts nothing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <string>

#include "OvBenchTorus.h"
#include "OvBenchUtil.h"
#include "OvExternalToolCommand.h"
#include "OvExternalToolLocator.h"
#include "OvMeshExternalToolReactor.h"
#include "OvMeshFilerWithTool.h"
#include "OvMeshObjFiler.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, then a shell script whose first line puts the first two
// arguments into in and out, dropping a leading /ovi: or /ovo: where present, followed by body.
// Setting owner_all replaces the permissions with read, write and execute for the owner only,
// which is what lets the script be run directly.
void WriteTool(const fs::path& path, const std::string& body)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\nin=\"${1#/ovi:}\"; out=\"${2#/ovo:}\"\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

} // namespace

int main()
{
    // mkdtemp creates the folder and overwrites the trailing XXXXXX in place with a unique name;
    // the string's buffer is writable through data(). On failure the bench ends with 1.
    std::string pattern = (fs::temp_directory_path() / "ovtoolbench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path root = pattern;
    const std::string modulePath = (root / "app" / "Velmora").string();
    fs::create_directories(root / "app");

    // 200 sibling folders with 10 subfolders each; the tool sits in the last.
    constexpr int kSiblings = 200, kInner = 10;
    // create_directories also makes each sNNN parent, so this leaves 200 + 2000 = 2200 folders,
    // the count printed below as kSiblings * (kInner + 1).
    for (int s = 0; s < kSiblings; ++s)
        for (int t = 0; t < kInner; ++t) {
            char name[32];
            std::snprintf(name, sizeof name, "s%03d/t%02d", s, t);
            fs::create_directories(root / name);
        }
    // FakeCopy sits in the very last inner folder, s199/t09; FakeTrue sits in app, next to the
    // module path.
    WriteTool(root / "s199" / "t09" / "FakeCopy", "cat \"$in\" > \"$out\"\n");
    WriteTool(root / "app" / "FakeTrue", "exit 0\n");

    OvExternalToolLocator locator;
    std::string found;
    // The first search is timed on its own. The 100,000 lookups after it repeat the same module
    // path and name and are averaged per lookup, e.g. 0.5 s in total gives 5 us.
    const double firstSearch = BenchSeconds([&] { found = locator.FindTool(modulePath, "FakeCopy"); });
    constexpr int kLookups = 100000;
    const double remembered = BenchSeconds([&] {
        for (int i = 0; i < kLookups; ++i)
            found = locator.FindTool(modulePath, "FakeCopy");
    });
    std::printf("tool search over %d folders: first %.2f ms, remembered %.2f us per lookup\n", kSiblings * (kInner + 1),
                firstSearch * 1e3, remembered * 1e6 / kLookups);

    constexpr int kRuns = 200;
    // FakeTrue never opens in.obj or out.obj, so neither file has to exist; each run costs only
    // starting, waiting for and reaping the script.
    OvExternalToolCommand command;
    command.modulePath = modulePath;
    command.toolFileName = "FakeTrue";
    command.inputPath = (root / "in.obj").string();
    command.outputPath = (root / "out.obj").string();
    OvMeshExternalToolAsyncReactor waiting;
    const double plain = BenchSeconds([&] {
        for (int i = 0; i < kRuns; ++i)
            command.Execute(waiting);
    });
    OvMeshExternalToolAsyncReactor threaded;
    // The mutex, flag and condition variable are locals of this call, and the wait does not return
    // until the callback has set posted. The flag also covers a callback that fires before the
    // wait begins: the predicate is already true, so no notification is lost.
    threaded.SetProgressView([](OvToolProcessWaiter& waiter) {
        std::mutex mutex;
        std::condition_variable ended;
        bool posted = false;
        waiter.Start([&] {
            std::lock_guard<std::mutex> lock(mutex);
            posted = true;
            ended.notify_one();
        });
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [&] { return posted; });
        lock.unlock();
        waiter.Finish();
    });
    const double withWaiter = BenchSeconds([&] {
        for (int i = 0; i < kRuns; ++i)
            command.Execute(threaded);
    });
    // Per-run milliseconds are seconds * 1e3 / kRuns, e.g. 0.4 s over 200 runs gives 2 ms.
    std::printf("tool run (sh script that exits): %.2f ms waiting plainly, %.2f ms with the waiter thread\n",
                plain * 1e3 / kRuns, withWaiter * 1e3 / kRuns);

    OvMesh3d torus;
    AddBenchTorus(torus);
    OvMeshObjFiler objFiler;
    // The .stp name is only the target path. Because FakeCopy copies its input unchanged, both
    // timings show what the tool road adds around the OBJ filer.
    OvMeshFilerWithTool filer(modulePath, &objFiler, "FakeCopy", &waiting);
    const std::string target = (root / "torus.stp").string();
    const double write = BenchSeconds([&] { filer.WriteMesh(torus, target); });
    OvMesh3d readBack;
    const double read = BenchSeconds([&] { filer.ReadMesh(target, readBack); });
    std::printf("torus of %zu triangles through a copying tool: write %.2f s, read %.2f s (%zu triangles back)\n",
                torus.FacetCount(), write, read, readBack.FacetCount());

    // The error_code overload keeps a failing cleanup from throwing; the bench returns 0 either
    // way.
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
