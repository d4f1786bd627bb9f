// SPDX-License-Identifier: MIT
#include "OvMeshSatFiler.h"

#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>

#include "CStdioFileEx.h"
#include "OvMeshShells.h"
#include "OvMeshTopology.h"
#include "OvNumericLocale.h"
#include "OvTextBlockWriter.h"
#include "OvTextPieces.h"

namespace {

// The current local time as asctime gives it, without its line end.
std::string DateText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[64] = {};
    if (asctime_r(&local, text) == nullptr)
        return "";
    std::string date = text;
    while (!date.empty() && (date.back() == '\n' || date.back() == '\r'))
        date.pop_back();
    return date;
}

// Writes the records of one shell, starting at record `first`. The layout of a
// block: lump, shell, then six records per facet (face, loop, plane surface,
// three coedges), two per edge (edge, straight curve), two per vertex (vertex,
// point). Records are numbered from the counts alone, so every reference is
// known before it is written.
class OvSatShellBlock
{
public:
    OvSatShellBlock(const IOvMesh3d& shellMesh, size_t first)
        : shell(shellMesh), topology(shellMesh), vertexEdges(topology), edgeFacets(topology), lump(first)
    {
        facetCount = shell.FacetCount();
        firstFace = lump + 2;
        firstEdge = firstFace + 6 * facetCount;
        firstVertex = firstEdge + 2 * topology.edges.count;
        next = firstVertex + 2 * shell.VertexCount();
    }

    size_t NextRecord() const { return next; }

    // The faces, edges and vertices are formatted a piece at a time on several
    // threads, numbers as "%zu" and "%.9g" write them.
    void Write(CStdioFileEx& file, bool last) const
    {
        // The room of each item's lines, with every number at its longest.
        constexpr size_t kShellRoom = 128, kFaceRoom = 1024, kEdgeRoom = 512, kVertexRoom = 256;
        WriteItemPieces(file, 1, kShellRoom, [&](size_t, OvTextBlockWriter& out) {
            out.Put("lump $-1 ");
            PutRef(out, last ? OvNoIndex : next);
            PutRefs(out, {lump + 1});
            out.Put(" $0 #\r\nshell $-1 $-1 $-1");
            PutRefs(out, {firstFace});
            out.Put(" $-1");
            PutRefs(out, {lump});
            out.Put(" #\r\n");
        });
        WriteItemPieces(file, facetCount, kFaceRoom, [&](size_t k, OvTextBlockWriter& out) { PutFace(out, k); });
        WriteItemPieces(file, topology.edges.count, kEdgeRoom,
                        [&](size_t e, OvTextBlockWriter& out) { PutEdge(out, e); });
        WriteItemPieces(file, shell.VertexCount(), kVertexRoom,
                        [&](size_t j, OvTextBlockWriter& out) { PutVertex(out, j); });
    }

private:
    size_t FaceRecord(size_t k) const { return firstFace + 6 * k; }

    // The coedge record of the first side of facet k that lies on edge e.
    size_t CoedgeOn(size_t k, size_t e) const
    {
        const OvFacetEdgeRecord& sides = topology.facetEdges[k];
        for (size_t s = 0; s < 3; ++s)
            if (sides[s].edge == e)
                return FaceRecord(k) + 3 + s;
        return OvNoIndex;
    }

    void PutFace(OvTextBlockWriter& out, size_t k) const
    {
        const size_t face = FaceRecord(k);
        out.Put("face $-1 ");
        PutRef(out, k + 1 < facetCount ? face + 6 : OvNoIndex);
        PutRefs(out, {face + 1, lump + 1});
        out.Put(" $-1");
        PutRefs(out, {face + 2});
        out.Put(" forward single #\r\nloop $-1 $-1");
        PutRefs(out, {face + 3, face});
        out.Put(" #\r\n");

        const OvTriangle3d t = shell.Triangle(k);
        const OvPoint3d normal = TriangleNormal(t);
        const OvPoint3d u = Subtract(t.p[1], t.p[0]);
        out.Put("plane-surface $-1");
        PutPoints(out, {t.p[0], normal, u});
        out.Put(" forward_v I I I I #\r\n");

        const OvFacetEdgeRecord& sides = topology.facetEdges[k];
        for (size_t r = 0; r < 3; ++r) {
            const size_t e = sides[r].edge;
            // The partner is the coedge of the highest-numbered other facet on the edge.
            size_t partner = OvNoIndex;
            for (const size_t other : edgeFacets.facetsOfEdge[e])
                if (other != k)
                    partner = CoedgeOn(other, e);
            out.Put("coedge $-1");
            PutRefs(out, {face + 3 + (r + 1) % 3, face + 3 + (r + 2) % 3});
            out.Put(' ');
            PutRef(out, partner);
            PutRefs(out, {firstEdge + 2 * e});
            out.Put(sides[r].reversed ? " reversed" : " forward");
            PutRefs(out, {face + 1});
            out.Put(" $-1 #\r\n");
        }
    }

    void PutEdge(OvTextBlockWriter& out, size_t e) const
    {
        const OvEdge& edge = topology.edges[e];
        const auto facets = edgeFacets.facetsOfEdge[e];
        const size_t coedge = facets.empty() ? OvNoIndex : CoedgeOn(facets[0], e);
        out.Put("edge $-1");
        PutRefs(out, {firstVertex + 2 * edge.from, firstVertex + 2 * edge.to});
        out.Put(' ');
        PutRef(out, coedge);
        PutRefs(out, {firstEdge + 2 * e + 1});
        out.Put(" forward #\r\nstraight-curve $-1");
        const OvPoint3d& a = shell.Vertex(edge.from);
        PutPoints(out, {a, NormalizeOrZero(Subtract(shell.Vertex(edge.to), a))});
        out.Put(" I I #\r\n");
    }

    void PutVertex(OvTextBlockWriter& out, size_t j) const
    {
        const auto edges = vertexEdges.edgesOfVertex[j];
        out.Put("vertex $-1 ");
        PutRef(out, edges.empty() ? OvNoIndex : firstEdge + 2 * edges[0]);
        PutRefs(out, {firstVertex + 2 * j + 1});
        out.Put(" #\r\npoint $-1");
        PutPoints(out, {shell.Vertex(j)});
        out.Put(" #\r\n");
    }

    // "$n", or "$-1" for OvNoIndex.
    static void PutRef(OvTextBlockWriter& out, size_t record)
    {
        if (record == OvNoIndex) {
            out.Put("$-1");
            return;
        }
        out.Put('$');
        out.PutUnsigned(record);
    }
    // " $n" for each record.
    static void PutRefs(OvTextBlockWriter& out, std::initializer_list<size_t> records)
    {
        for (const size_t record : records) {
            out.Put(" $");
            out.PutUnsigned(record);
        }
    }
    // " x y z" for each point.
    static void PutPoints(OvTextBlockWriter& out, std::initializer_list<OvPoint3d> points)
    {
        for (const OvPoint3d& p : points) {
            out.Put(' ');
            out.PutGeneralPoint(p);
        }
    }

    const IOvMesh3d& shell;
    const OvMeshTopology topology;
    const OvVertexEdgeIndex vertexEdges;
    const OvEdgeFacetIndex edgeFacets;
    size_t lump;
    size_t facetCount = 0;
    size_t firstFace = 0;
    size_t firstEdge = 0;
    size_t firstVertex = 0;
    size_t next = 0;
};

} // namespace

OvMeshSatFiler::OvMeshSatFiler()
{
    Describe("Standard ACIS Text", {"sat"}, kWrites);
}

bool OvMeshSatFiler::WriteMesh(const IOvMesh3d& mesh, const std::string& path)
{
    OvNumericLocaleGuard cNumbers;
    CStdioFileEx file(path, CStdioFileEx::kWriteText);

    const OvMeshTopology topology(mesh);
    const OvEdgeFacetIndex edgeFacets(topology);
    const OvMeshShells shells(edgeFacets, OvNoIndex, OvNoIndex);

    const std::string date = DateText();
    const std::string product = kProductId;
    file.WriteString("400 0 1 0\r\n");
    file.WriteFormat("%zu %s %d %s %zu %s\r\n", product.size(), product.c_str(), 8, "ACIS 4.0", date.size(),
                     date.c_str());
    file.WriteString("1 9.9999999999999995e-007 1e-010\r\n");
    file.WriteFormat("body $1 %s $-1 $-1 #\r\n", shells.ShellCount() > 0 ? "$2" : "$-1");
    file.WriteString("name_attrib-gen-attrib $-1 $-1 $-1 $0 keep keep_kept ignore 4 Part #\r\n");

    // One shell's topology at a time.
    size_t first = 2;
    for (size_t s = 0; s < shells.ShellCount(); ++s) {
        const OvSatShellBlock block(shells.Shell(s), first);
        block.Write(file, s + 1 == shells.ShellCount());
        first = block.NextRecord();
    }
    file.WriteString("End-of-ACIS-data ");
    file.Close();
    return true;
}
