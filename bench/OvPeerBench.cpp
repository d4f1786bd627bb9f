// SPDX-License-Identifier: MIT
// Our readers against the fastest peer that reads the same file, in one run:
// the benchmark torus (2,000,000 triangles, 1,000,000 vertices by default) as
// binary STL, ASCII STL, binary PLY, OFF and OBJ, each read by ov_read_file (the
// viewer's way: the filer registry) and by every peer program found on the
// path: admesh (STL; -c reads only, --exact also matches the edges), ctmconv
// (binary PLY to a RAW OpenCTM file) and `assimp info -r` (every format). Each
// reading is a whole process, timed best of `rounds`, interleaved with its
// peers and the other formats (the machine is shared); memory is the process's peak resident set
// (ru_maxrss) per triangle. Then the writers (binary PLY against OFF and its
// edge count), Unify Normals, and the scaling of read and unify from 0.5M to
// 8M triangles. Prints figures and ratios (ours / fastest peer: below 1 means
// we are faster) beside the goals; asserts nothing.
//
//   ov_peer_bench [--rounds N] [--scaling-rounds N] [--no-scaling | --writers-only | --only-scaling]
//                 [--rings R --segments S] [--compare-reader PROGRAM] [folder]
//
// --writers-only writes the torus as binary PLY and OFF and prints the writers'
// figures (best of `rounds`), nothing else.
// --compare-reader times another build's ov_read_file in the same rounds (for
// figures before and after a change) and prints ours / that reader too; in the
// scaling it also runs the Unify Normals of the ov_peer_bench beside it.
// --only-scaling runs the scaling alone.
// --scaling-rounds sets the scaling's rounds (30 by default).
//
// The files go to the folder (kept) or to a temporary folder (removed).
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "OvBenchSpawn.h"
#include "OvBenchTorus.h"
#include "OvBenchUtil.h"
#include "OvMeshEdgeCount.h"
#include "OvMeshModel.h"
#include "OvMeshObjFiler.h"
#include "OvMeshOffFiler.h"
#include "OvMeshPlyFiler.h"
#include "OvMeshStlFiler.h"
#include "OvMeshTopology.h"

namespace {

// Peak resident megabytes that fn() adds to the current resident size, and its seconds.
template <typename Fn> std::pair<double, double> SecondsAndPeakAdded(Fn&& fn)
{
    const double before = BenchResidentMegabytes();
    BenchResetPeak();
    const double seconds = BenchSeconds(fn);
    return {seconds, BenchStatusMegabytes("VmHWM") - before};
}

// --write folder rings segments which [rounds]: the torus files ("all": the
// five formats, with the writers' figures, best of `rounds` runs of the binary
// PLY writer, the OFF writer and its edge count, interleaved; "writers": only
// those figures; "stl": binary STL only).
int WriteFiles(const std::string& folder, size_t rings, size_t segments, const std::string& which, int rounds)
{
    OvMesh3d mesh;
    AddBenchTorus(mesh, rings, segments);
    malloc_trim(0);
    const double triangles = static_cast<double>(mesh.FacetCount());
    if (which == "stl" || which == "all")
        OvMeshStlFiler(OvFixedAnswer(true)).WriteMesh(mesh, folder + "/torus.stl");
    if (which == "stl")
        return 0;
    if (which == "all") {
        OvMeshStlFiler(OvFixedAnswer(false)).WriteMesh(mesh, folder + "/torus-ascii.stl");
        OvMeshObjFiler().WriteMesh(mesh, folder + "/torus.obj");
    }
    // Best seconds and the largest peak over the rounds.
    struct Figure
    {
        double seconds = -1, peak = 0;
        void Add(std::pair<double, double> run)
        {
            seconds = seconds < 0 ? run.first : std::min(seconds, run.first);
            peak = std::max(peak, run.second);
        }
    } ply, off, count;
    size_t edges = 0;
    for (int round = 0; round < rounds; ++round) {
        ply.Add(
            SecondsAndPeakAdded([&] { OvMeshPlyFiler(OvFixedAnswer(true)).WriteMesh(mesh, folder + "/torus.ply"); }));
        off.Add(SecondsAndPeakAdded([&] { OvMeshOffFiler().WriteMesh(mesh, folder + "/torus.off"); }));
        count.Add(SecondsAndPeakAdded([&] { edges = CountMeshEdges(mesh); }));
    }
    size_t topologyEdges = 0;
    const auto [topologySeconds, topologyPeak] =
        SecondsAndPeakAdded([&] { topologyEdges = OvMeshTopology(mesh).edges.count; });
    std::printf("torus: %zu triangles, %zu vertices, %zu edges (topology: %zu)\n", mesh.FacetCount(),
                mesh.VertexCount(), edges, topologyEdges);
    std::printf("writers (in process, best of %d; peak = resident memory added during the call):\n", rounds);
    std::printf("  %-34s %7.3f s  peak +%6.1f MB\n", "binary PLY writer", ply.seconds, ply.peak);
    std::printf("  %-34s %7.3f s  peak +%6.1f MB  ratio %.2fx binary PLY (goal: at most 2x)\n", "OFF writer",
                off.seconds, off.peak, off.seconds / ply.seconds);
    std::printf("  %-34s %7.3f s  peak +%6.1f MB (%.1f bytes/triangle)  ratio %.2fx binary PLY\n",
                "  its edge count (CountMeshEdges)", count.seconds, count.peak, count.peak * 1048576.0 / triangles,
                count.seconds / ply.seconds);
    std::printf("  %-34s %7.3f s  peak +%6.1f MB (%.1f bytes/triangle)\n", "  the topology it replaced",
                topologySeconds, topologyPeak, topologyPeak * 1048576.0 / triangles);
    return 0;
}

// --unify rings segments: Unify Normals on the torus with 1% of its facets
// inverted; prints "<seconds> <peak bytes per triangle, the mesh included but
// not the program's own memory> <bytes per triangle the command adds> <flipped>".
int Unify(size_t rings, size_t segments)
{
    const double base = BenchResidentMegabytes(); // the program's own, taken off the peak
    OvMeshModel model;
    AddBenchTorus(model.mesh, rings, segments);
    std::mt19937_64 pick(2);
    std::uniform_int_distribution<size_t> facet(0, model.mesh.FacetCount() - 1);
    for (size_t i = 0; i < model.mesh.FacetCount() / 100; ++i)
        FlipMeshFacet(&model.mesh, facet(pick));
    size_t flipped = 0;
    const auto [seconds, added] = SecondsAndPeakAdded([&] { flipped = model.UnifyAllNormals(); });
    const double peak = BenchStatusMegabytes("VmHWM") - base;
    const double triangles = static_cast<double>(model.mesh.FacetCount());
    std::printf("%.6f %.2f %.2f %zu\n", seconds, peak * 1048576.0 / triangles, added * 1048576.0 / triangles, flipped);
    return 0;
}

struct Program
{
    std::string name;
    std::vector<std::string> arguments; // the file is put where "{}" stands
    std::string executable() const { return arguments.front(); }
};

bool OnPath(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::vector<std::string> WithFile(const Program& program, const std::string& file, const std::string& scratch)
{
    std::vector<std::string> out;
    for (const std::string& a : program.arguments)
        out.push_back(a == "{}" ? file : a == "{out}" ? scratch : a);
    return out;
}

// One format's reading: ours, its peers (an empty command: not found) and
// the compared reader, each the best of its runs (seconds < 0: none exited
// with 0).
struct FormatComparison
{
    const char* format;
    std::string file;
    std::vector<Program> peers;
    std::vector<std::vector<std::string>> commands;
    std::vector<OvBenchRun> best;
};

FormatComparison PrepareFormat(const char* format, const std::string& file, const std::string& reader,
                               const std::string& otherReader, const std::vector<Program>& peers,
                               const std::string& scratch)
{
    FormatComparison c {format, file, peers, {{reader, file}}, {}};
    for (const Program& peer : peers)
        c.commands.push_back(OnPath(peer.executable()) ? WithFile(peer, file, scratch) : std::vector<std::string>());
    if (!otherReader.empty())
        c.commands.push_back({otherReader, file});
    c.best.resize(c.commands.size());
    return c;
}

// Runs every format's programs once, in turn; keeps each one's best run.
void RunRound(std::vector<FormatComparison>& comparisons)
{
    for (FormatComparison& c : comparisons)
        for (size_t i = 0; i < c.commands.size(); ++i) {
            if (c.commands[i].empty())
                continue;
            KeepBest(c.best[i], BenchSpawn(c.commands[i], true));
        }
}

double BytesPerTriangle(double megabytes, double triangles)
{
    return megabytes * 1048576.0 / triangles;
}

// One format: ours and its peers, the ratio to the fastest peer.
void ReportFormat(const FormatComparison& c, bool compared, double triangles)
{
    const std::vector<Program>& peers = c.peers;
    const std::vector<std::vector<std::string>>& commands = c.commands;
    const std::vector<OvBenchRun>& runs = c.best;
    std::printf("%s (%.1f MB)\n", c.format, std::filesystem::file_size(c.file) / 1e6);
    double fastest = -1;
    std::string fastestName;
    for (size_t i = 0; i < peers.size(); ++i) {
        const OvBenchRun& run = runs[i + 1];
        if (commands[i + 1].empty()) {
            std::printf("  %-26s not available\n", peers[i].name.c_str());
            continue;
        }
        if (run.seconds < 0) {
            std::printf("  %-26s failed\n", peers[i].name.c_str());
            continue;
        }
        std::printf("  %-26s %7.3f s  peak %6.1f MB  %5.1f bytes/triangle\n", peers[i].name.c_str(), run.seconds,
                    run.peakMegabytes, BytesPerTriangle(run.peakMegabytes, triangles));
        if (fastest < 0 || run.seconds < fastest) {
            fastest = run.seconds;
            fastestName = peers[i].name;
        }
    }
    const OvBenchRun& ours = runs[0];
    if (ours.seconds < 0) {
        std::printf("  %-26s failed\n", "ours (ov_read_file)");
        return;
    }
    std::printf("  %-26s %7.3f s  peak %6.1f MB  %5.1f bytes/triangle (goal: at most 40)  [%s]\n",
                "ours (ov_read_file)", ours.seconds, ours.peakMegabytes,
                BytesPerTriangle(ours.peakMegabytes, triangles), ours.output.substr(0, ours.output.find('\n')).c_str());
    if (fastest > 0)
        std::printf("  ratio ours / fastest peer (%s): %.2fx (goal: at most 0.8x)\n", fastestName.c_str(),
                    ours.seconds / fastest);
    else
        std::printf("  ratio ours / fastest peer: no peer available\n");
    if (!compared)
        return;
    const OvBenchRun& other = runs.back();
    if (other.seconds < 0) {
        std::printf("  %-26s failed\n", "compared reader");
        return;
    }
    std::printf("  %-26s %7.3f s  peak %6.1f MB  %5.1f bytes/triangle; ratio to the fastest peer %.2fx, "
                "ours / it %.2fx\n",
                "compared reader", other.seconds, other.peakMegabytes, BytesPerTriangle(other.peakMegabytes, triangles),
                fastest > 0 ? other.seconds / fastest : 0.0, ours.seconds / other.seconds);
}

double Spread(const std::vector<double>& values)
{
    if (values.empty())
        return 0;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return 100.0 * (*high - *low) / *low;
}

// Unify Normals in a process of its own (--unify): seconds, peak bytes per
// triangle with the mesh, bytes per triangle the command adds; seconds < 0
// when the run failed.
struct UnifyFigures
{
    double seconds = -1, peak = -1, added = -1;

    void KeepBest(const UnifyFigures& run)
    {
        if (run.seconds >= 0 && (seconds < 0 || run.seconds < seconds))
            *this = run;
    }
};

UnifyFigures SpawnUnify(const std::string& program, size_t rings, size_t segments)
{
    const OvBenchRun run = BenchSpawn({program, "--unify", std::to_string(rings), std::to_string(segments)});
    UnifyFigures figures;
    if (run.seconds < 0 ||
        std::sscanf(run.output.c_str(), "%lf %lf %lf", &figures.seconds, &figures.peak, &figures.added) != 3)
        return {};
    return figures;
}

// The programs of one build: its reader and its ov_peer_bench (for --unify);
// an empty program is not run.
struct ScalingBuild
{
    const char* name;
    std::string reader;
    std::string program;
};

// The scaling of the binary STL read (whole process) and of Unify Normals (in
// process) from a quarter to four times the torus (0.5M to 8M triangles by
// default). Every size is written first; then every round runs each size once
// with every build, so that a change in the machine's load weighs on all sizes
// and builds alike: the reads in alternating order of size, then the Unify
// runs. The 12-triangle read of the same rounds gives the fixed cost of a read
// (the program's start, libraries, fixed buffers): its peak is taken off every
// read's peak, and the read times are printed both whole and less its time.
//
// Why so many rounds: on a shared virtual machine the same process runs up to
// twice as long from one second to the next (the host's other guests), in
// spells that last several rounds, and a size whose runs all fell into such
// spells shows that as its own cost. The best of many rounds spread over the
// whole run is the figure such spells cannot reach. The time less the start is
// the read's time per triangle; the whole process adds the fixed start (about
// 3 ms, a tenth of the smallest read).
void Scaling(const std::vector<ScalingBuild>& builds, const std::string& folder, size_t rings, size_t segments,
             int rounds)
{
    const size_t sizes[][2] = {{rings / 2, segments / 2},
                               {rings, segments / 2},
                               {rings, segments},
                               {2 * rings, segments},
                               {2 * rings, 2 * segments}};
    constexpr size_t kSizes = std::size(sizes);
    const std::string writer = builds.front().program;
    const auto fileOf = [&](size_t i) { return folder + "/scaling-" + std::to_string(i) + "/torus.stl"; };
    const std::string small = folder + "/scaling-small";
    std::filesystem::create_directories(small);
    BenchSpawn({writer, "--write", small, "2", "3", "stl"});
    for (size_t i = 0; i < kSizes; ++i) {
        const std::string sub = folder + "/scaling-" + std::to_string(i);
        std::filesystem::create_directories(sub);
        BenchSpawn({writer, "--write", sub, std::to_string(sizes[i][0]), std::to_string(sizes[i][1]), "stl"});
    }

    struct Figures
    {
        OvBenchRun small;
        OvBenchRun reads[kSizes];
        UnifyFigures unify[kSizes];
    };
    std::vector<Figures> figures(builds.size());
    for (int round = 0; round < rounds; ++round) {
        // A process that starts right after a large one has ended runs slower
        // (its memory is handed out afresh), so the reads come in a pass of
        // their own, smallest first in one round and largest first in the next:
        // every size gets a round where a smaller read came before it.
        for (size_t b = 0; b < builds.size(); ++b)
            KeepBest(figures[b].small, BenchSpawn({builds[b].reader, small + "/torus.stl"}));
        for (size_t k = 0; k < kSizes; ++k) {
            const size_t i = round % 2 == 0 ? k : kSizes - 1 - k;
            for (size_t b = 0; b < builds.size(); ++b)
                KeepBest(figures[b].reads[i], BenchSpawn({builds[b].reader, fileOf(i)}));
        }
        for (size_t i = 0; i < kSizes; ++i)
            for (size_t b = 0; b < builds.size(); ++b)
                if (!builds[b].program.empty())
                    figures[b].unify[i].KeepBest(SpawnUnify(builds[b].program, sizes[i][0], sizes[i][1]));
    }

    for (size_t b = 0; b < builds.size(); ++b) {
        const Figures& f = figures[b];
        std::printf("\nscaling, %s (binary STL read: whole process, best of %d; a 12-triangle read takes %.1f ms and "
                    "%.1f MB, taken off the peaks and, in the second column, off the times; unify: in process, best "
                    "of as many)\n",
                    builds[b].name, rounds, f.small.seconds * 1e3, f.small.peakMegabytes);
        std::printf("  %10s %12s %12s %14s %12s %14s %14s\n", "triangles", "read ns/tri", "less start",
                    "read bytes/tri", "unify ns/tri", "unify bytes/tri", "unify added/tri");
        std::vector<double> readTime, readNet, readMemory, unifyTime, unifyMemory;
        for (size_t i = 0; i < kSizes; ++i) {
            const double n = 2.0 * static_cast<double>(sizes[i][0] * sizes[i][1]);
            const OvBenchRun& read = f.reads[i];
            const UnifyFigures& un = f.unify[i];
            const double rt = read.seconds * 1e9 / n;
            const double rn = (read.seconds - f.small.seconds) * 1e9 / n;
            const double rm = BytesPerTriangle(read.peakMegabytes - f.small.peakMegabytes, n);
            const double ut = un.seconds * 1e9 / n;
            std::printf("  %9.1fM %12.1f %12.1f %14.1f %12.1f %14.1f %14.1f\n", n / 1e6, rt, rn, rm, ut, un.peak,
                        un.added);
            readTime.push_back(rt);
            readNet.push_back(rn);
            readMemory.push_back(rm);
            unifyTime.push_back(ut);
            unifyMemory.push_back(un.peak);
        }
        std::printf("  spread (max - min) / min: read time %.0f%% (less start %.0f%%), read memory %.0f%%, unify time "
                    "%.0f%%, unify memory %.0f%% (goal: each within 15%%)\n",
                    Spread(readTime), Spread(readNet), Spread(readMemory), Spread(unifyTime), Spread(unifyMemory));
        if (b == 0)
            continue;
        std::printf("  ours / %s, read time:", builds[b].name);
        for (size_t i = 0; i < kSizes; ++i)
            std::printf(" %.2fx", figures[0].reads[i].seconds / f.reads[i].seconds);
        std::printf("; unify time:");
        for (size_t i = 0; i < kSizes; ++i)
            std::printf(" %.2fx", f.unify[i].seconds > 0 ? figures[0].unify[i].seconds / f.unify[i].seconds : 0.0);
        std::printf("\n");
    }
    std::fflush(stdout);
    std::filesystem::remove_all(small);
    for (size_t i = 0; i < kSizes; ++i)
        std::filesystem::remove_all(folder + "/scaling-" + std::to_string(i));
}

// The writers' figures (from --write all) and every reader against its peers.
void CompareReadersAndWriters(const std::string& program, const std::string& reader, const std::string& otherReader,
                              const std::string& folder, size_t rings, size_t segments, int rounds)
{
    const std::string scratch = folder + "/scratch.ctm";
    const double triangles = 2.0 * static_cast<double>(rings * segments);
    std::fputs(BenchSpawn({program, "--write", folder, std::to_string(rings), std::to_string(segments), "all",
                           std::to_string(rounds)})
                   .output.c_str(),
               stdout);

    const Program admeshRead {"admesh -c (read only)", {"admesh", "-c", "{}"}};
    const Program admeshExact {"admesh --exact", {"admesh", "--exact", "{}"}};
    const Program assimp {"assimp info -r", {"assimp", "info", "{}", "-r"}};
    const Program ctmconv {"ctmconv (to RAW .ctm)", {"ctmconv", "{}", "{out}", "--method", "RAW"}};
    std::printf("\nreaders, whole process:\n");
    // Every round reads every format once, so that a format's runs lie a
    // round apart rather than side by side: a slow spell of the machine then
    // rarely covers all of one program's runs.
    std::vector<FormatComparison> comparisons;
    comparisons.push_back(PrepareFormat("binary STL", folder + "/torus.stl", reader, otherReader,
                                        {admeshRead, admeshExact, assimp}, scratch));
    comparisons.push_back(PrepareFormat("ASCII STL", folder + "/torus-ascii.stl", reader, otherReader,
                                        {admeshRead, admeshExact, assimp}, scratch));
    comparisons.push_back(
        PrepareFormat("binary PLY", folder + "/torus.ply", reader, otherReader, {ctmconv, assimp}, scratch));
    comparisons.push_back(PrepareFormat("OFF", folder + "/torus.off", reader, otherReader, {assimp}, scratch));
    comparisons.push_back(PrepareFormat("OBJ", folder + "/torus.obj", reader, otherReader, {assimp}, scratch));
    for (int round = 0; round < rounds; ++round)
        RunRound(comparisons);
    for (const FormatComparison& c : comparisons)
        ReportFormat(c, !otherReader.empty(), triangles);
    std::filesystem::remove(scratch);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "--write") == 0)
        return WriteFiles(argv[2], std::strtoul(argv[3], nullptr, 10), std::strtoul(argv[4], nullptr, 10), argv[5],
                          argc == 7 ? std::max(1, std::atoi(argv[6])) : 1);
    if (argc == 4 && std::strcmp(argv[1], "--unify") == 0)
        return Unify(std::strtoul(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10));

    int rounds = 3;
    int scalingRounds = 30;
    bool scaling = true;
    bool writersOnly = false;
    bool onlyScaling = false;
    size_t rings = 1000, segments = 1000;
    std::string folder;
    std::string otherReader;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--scaling-rounds" && i + 1 < argc)
            scalingRounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--compare-reader" && i + 1 < argc)
            otherReader = argv[++i];
        else if (a == "--no-scaling")
            scaling = false;
        else if (a == "--writers-only")
            writersOnly = true;
        else if (a == "--only-scaling")
            onlyScaling = true;
        else if (a == "--rings" && i + 1 < argc)
            rings = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--segments" && i + 1 < argc)
            segments = std::strtoul(argv[++i], nullptr, 10);
        else if (folder.empty() && a.rfind("--", 0) != 0)
            folder = a;
        else {
            std::fprintf(stderr,
                         "usage: ov_peer_bench [--rounds N] [--scaling-rounds N] [--no-scaling | --writers-only | "
                         "--only-scaling] "
                         "[--rings R --segments S] [--compare-reader PROGRAM] [folder]\n");
            return 2;
        }
    }
    const bool keep = !folder.empty();
    if (!keep) {
        folder = BenchWorkFolder(1, argv);
        if (folder.empty())
            return 1;
    }
    std::filesystem::create_directories(folder);
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string program = self.string();
    const std::string reader = (self.parent_path() / "ov_read_file").string();

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("load average before the run: %.2f %.2f %.2f (%ld processors); best of %d runs (the scaling: %d)\n",
                load[0], load[1], load[2], sysconf(_SC_NPROCESSORS_ONLN), rounds, scalingRounds);
    std::fflush(stdout);
    if (writersOnly) {
        std::fputs(BenchSpawn({program, "--write", folder, std::to_string(rings), std::to_string(segments), "writers",
                               std::to_string(rounds)})
                       .output.c_str(),
                   stdout);
        if (!keep)
            std::filesystem::remove_all(folder);
        return 0;
    }
    if (!onlyScaling) {
        CompareReadersAndWriters(program, reader, otherReader, folder, rings, segments, rounds);
        UnifyFigures u;
        for (int round = 0; round < rounds; ++round)
            u.KeepBest(SpawnUnify(program, rings, segments));
        std::printf("\nUnify Normals, 1%% of the facets inverted (in process, best of %d): %.3f s, peak %.1f "
                    "bytes/triangle, the mesh included (goal: at most 80), %.1f of them added by the command\n",
                    rounds, u.seconds, u.peak, u.added);
    }

    if (scaling) {
        std::vector<ScalingBuild> builds {{"ours", reader, program}};
        if (!otherReader.empty()) {
            // The compared reader's own benchmark, beside it, runs its Unify Normals.
            const std::filesystem::path other = std::filesystem::path(otherReader).parent_path() / "ov_peer_bench";
            builds.push_back({"compared build", otherReader, access(other.c_str(), X_OK) == 0 ? other.string() : ""});
        }
        Scaling(builds, folder, rings, segments, scalingRounds);
    }
    getloadavg(load, 3);
    std::printf("load average after the run: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    if (!keep)
        std::filesystem::remove_all(folder);
    return 0;
}
