// SPDX-License-Identifier: MIT
#include "OvBrenthalTestSupport.h"

#include "OvMeshSolidConversion.h"
#include "OvMeshTopology.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// OpenCASCADE prints transfer statistics through its default printers; the
// tests keep their output to their own findings.
const bool occtSilenced = [] {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    return true;
}();

} // namespace

OvTestFolder::OvTestFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/brenthal-test-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr)
        ADD_FAILURE() << "cannot make a test folder";
    path = templ;
}

OvTestFolder::~OvTestFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::vector<std::string> OvTestFolder::Entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<OvTriangle3d> CubeTriangles(OvPoint3d o, float s)
{
    // Corners numbered by bits: 1 = +x, 2 = +y, 4 = +z.
    OvPoint3d c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = {o.x + ((i & 1) ? s : 0.0f), o.y + ((i & 2) ? s : 0.0f), o.z + ((i & 4) ? s : 0.0f)};
    // Each side as a quad wound counter-clockwise seen from outside.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<OvTriangle3d> triangles;
    for (const auto& q : quads) {
        triangles.push_back({{c[q[0]], c[q[1]], c[q[2]]}});
        triangles.push_back({{c[q[0]], c[q[2]], c[q[3]]}});
    }
    return triangles;
}

void AddGroupTriangles(OvMeshModel& model, const std::string& name, const std::vector<OvTriangle3d>& triangles)
{
    OvSubmesh3d* group = model.Group(name);
    for (const auto& t : triangles) {
        const size_t facet = model.mesh.AddTriangle(t);
        if (facet != OvNoIndex)
            group->AddParentFacet(facet);
    }
}

double SignedVolume(const IOvMesh3d& mesh)
{
    double volume = 0.0;
    for (size_t i = 0; i < mesh.FacetCount(); ++i) {
        const OvTriangle3d t = mesh.Triangle(i);
        const OvPoint3d& a = t.p[0];
        const OvPoint3d& b = t.p[1];
        const OvPoint3d& c = t.p[2];
        volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                   double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                   double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
            6.0;
    }
    return volume;
}

std::vector<OvShellFigures> ShellFigures(const IOvMesh3d& mesh)
{
    std::vector<OvShellFigures> figures;
    if (mesh.FacetCount() == 0)
        return figures;
    for (const std::vector<size_t>& facets : DivideIntoSolidShells(mesh)) {
        OvSubmesh3d shell(const_cast<IOvMesh3d*>(&mesh));
        for (const size_t j : facets)
            shell.AddParentFacet(j);
        OvShellFigures shellFigures {shell.FacetCount(), SignedVolume(shell), true, true};
        const OvMeshTopology own(shell);
        std::vector<int> forward(own.edges.count, 0), backward(own.edges.count, 0);
        for (size_t f = 0; f < own.facetEdges.count; ++f) {
            for (const OvFacetEdge& side : own.facetEdges[f])
                ++(side.reversed ? backward : forward)[side.edge];
        }
        for (size_t e = 0; e < own.edges.count; ++e) {
            shellFigures.closedBothWays = shellFigures.closedBothWays && forward[e] == 1 && backward[e] == 1;
            shellFigures.consistent = shellFigures.consistent && forward[e] <= 1 && backward[e] <= 1;
        }
        figures.push_back(shellFigures);
    }
    std::sort(figures.begin(), figures.end());
    return figures;
}

double ShapeVolume(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    return properties.Mass();
}

int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape found;
    TopExp::MapShapes(shape, kind, found);
    return found.Extent();
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

int RunProgram(const std::vector<std::string>& arguments, const std::string& outPath, const std::string& errPath,
               long fileSizeLimit)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        if (fileSizeLimit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string RunDrawScript(const OvTestFolder& folder, const std::string& script)
{
    const std::string draw = VELMORA_OCCT_DRAW;
    if (draw.empty() || !FileExists(draw)) {
        ADD_FAILURE() << "occt-draw is not installed (scripts/setup.sh installs it)";
        return {};
    }
    const std::string scriptPath = folder / "check.tcl";
    WriteText(scriptPath, "pload MODELING DATAEXCHANGE\n" + script + "\nexit\n");
    const std::string outPath = folder / "draw.out";
    EXPECT_EQ(RunProgram({draw, "-b", "-f", scriptPath}, outPath, folder / "draw.err"), 0);
    return ReadText(outPath) + ReadText(folder / "draw.err");
}
