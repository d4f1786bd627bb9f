// SPDX-License-Identifier: MIT
// Runs a program as a child process (argument vector, no shell) and measures it:
// wall-clock seconds and peak resident set, with its standard output.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

struct OvBenchRun
{
    double seconds = -1; // -1: the program did not run or did not exit with 0
    double peakMegabytes = -1;
    std::string output;
};

// With quietErrors the child's standard error goes to /dev/null (other
// programs' chatter).
inline OvBenchRun BenchSpawn(const std::vector<std::string>& arguments, bool quietErrors = false)
{
    OvBenchRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (quietErrors)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char chunk[4096];
    ssize_t n;
    while ((n = read(out[0], chunk, sizeof chunk)) > 0)
        run.output.append(chunk, static_cast<size_t>(n));
    close(out[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    return run;
}

// Keeps in `best` the faster of it and `run`, a failed run (seconds < 0) never.
inline void KeepBest(OvBenchRun& best, const OvBenchRun& run)
{
    if (run.seconds >= 0 && (best.seconds < 0 || run.seconds < best.seconds))
        best = run;
}

// The best of three runs (least time), so that other load on the machine weighs
// less; a run that failed counts only when all did.
inline OvBenchRun BenchSpawnBestOf3(const std::vector<std::string>& arguments)
{
    OvBenchRun best = BenchSpawn(arguments);
    for (int i = 0; i < 2; ++i)
        KeepBest(best, BenchSpawn(arguments));
    return best;
}
