// SPDX-License-Identifier: MIT
// OpenCASCADE's own share of writing a mesh as STEP: the benchmark torus built
// straight with the library's builder as one closed shell of planar triangles
// sharing their edges and vertices (no curves in the planes, the least
// geometry such a shell has), transferred and written by STEPControl_Writer
// with the settings Brenthal uses for meshes, and nothing else in the process.
// Usage: ov_step_floor RINGS SEGMENTS OUTPUT.step [--release]; with --release
// the transfer's shape map and the shell are let go before the file is
// written, as Brenthal does. ov_brenthal_bench runs it and reads its peak.
#include "OvBenchTorus.h"

#include <BRep_Builder.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <Transfer_FinderProcess.hxx>
#include <XSControl_TransferWriter.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp_Pln.hxx>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kTolerance = 1e-7;

class OvTorusShell
{
public:
    OvTorusShell(size_t rings, size_t segments) : rings(rings), segments(segments)
    {
        points.reserve(rings * segments);
        vertices.resize(rings * segments);
        for (size_t i = 0; i < rings; ++i)
            for (size_t j = 0; j < segments; ++j) {
                const OvPoint3d p = BenchTorusPoint(i, j, rings, segments);
                points.emplace_back(p.x, p.y, p.z);
                builder.MakeVertex(vertices[points.size() - 1], points.back(), kTolerance);
            }
    }

    TopoDS_Shell Build()
    {
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        for (size_t i = 0; i < rings; ++i)
            for (size_t j = 0; j < segments; ++j) {
                const size_t a = At(i, j), b = At(i + 1, j), c = At(i + 1, j + 1), d = At(i, j + 1);
                builder.Add(shell, Face(a, b, c));
                builder.Add(shell, Face(a, c, d));
            }
        shell.Closed(Standard_True);
        edges.clear();
        vertices.clear();
        return shell;
    }

private:
    size_t At(size_t i, size_t j) const { return (i % rings) * segments + (j % segments); }

    TopoDS_Edge Edge(size_t from, size_t to)
    {
        const std::pair<size_t, size_t> key {std::min(from, to), std::max(from, to)};
        auto found = edges.find(key);
        if (found == edges.end()) {
            const gp_Vec along(points[key.first], points[key.second]);
            TopoDS_Edge edge;
            builder.MakeEdge(edge, new Geom_Line(points[key.first], gp_Dir(along)), kTolerance);
            builder.Add(edge, vertices[key.first].Oriented(TopAbs_FORWARD));
            builder.Add(edge, vertices[key.second].Oriented(TopAbs_REVERSED));
            builder.Range(edge, 0.0, along.Magnitude());
            found = edges.emplace(key, edge).first;
        }
        return TopoDS::Edge(found->second.Oriented(from == key.first ? TopAbs_FORWARD : TopAbs_REVERSED));
    }

    TopoDS_Face Face(size_t a, size_t b, size_t c)
    {
        const gp_Vec normal = gp_Vec(points[a], points[b]).Crossed(gp_Vec(points[a], points[c]));
        TopoDS_Face face;
        builder.MakeFace(
            face, new Geom_Plane(gp_Pln(gp_Ax3(points[a], gp_Dir(normal), gp_Dir(gp_Vec(points[a], points[b]))))),
            kTolerance);
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        builder.Add(wire, Edge(a, b));
        builder.Add(wire, Edge(b, c));
        builder.Add(wire, Edge(c, a));
        wire.Closed(Standard_True);
        builder.Add(face, wire);
        return face;
    }

    size_t rings, segments;
    BRep_Builder builder;
    std::vector<gp_Pnt> points;
    std::vector<TopoDS_Vertex> vertices;
    std::map<std::pair<size_t, size_t>, TopoDS_Edge> edges;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    const size_t rings = std::strtoul(argv[1], nullptr, 10), segments = std::strtoul(argv[2], nullptr, 10);
    const bool release = argc > 4 && std::string(argv[4]) == "--release";
    TopoDS_Shell shell = OvTorusShell(rings, segments).Build();
    STEPControl_Writer writer;
    Interface_Static::SetIVal("write.surfacecurve.mode", 0);
    if (writer.Transfer(shell, STEPControl_AsIs) != IFSelect_RetDone)
        return 1;
    if (release) {
        writer.WS()->TransferWriter()->FinderProcess()->Clear();
        shell.Nullify();
    }
    return writer.Write(argv[3]) == IFSelect_RetDone ? 0 : 1;
}
