// SPDX-License-Identifier: MIT
#include "OvMeshSatFiler.h"

#include <cstring>
#include <ctime>
#include <string>

#include "CStdioFileEx.h"
#include "OvMeshShells.h"
#include "OvMeshTopology.h"
#include "OvNumericLocale.h"

namespace {

// A record reference: "$" and the record's number, "$-1" for none.
std::string Ref(size_t record)
{
    return record == OvNoIndex ? std::string("$-1") : "$" + std::to_string(record);
}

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

    void Write(CStdioFileEx& file, bool last) const
    {
        file.WriteFormat("lump $-1 %s $%zu $0 #\r\n", Ref(last ? OvNoIndex : next).c_str(), lump + 1);
        file.WriteFormat("shell $-1 $-1 $-1 $%zu $-1 $%zu #\r\n", firstFace, lump);
        for (size_t k = 0; k < facetCount; ++k)
            WriteFace(file, k);
        for (size_t e = 0; e < topology.edges.count; ++e)
            WriteEdge(file, e);
        for (size_t j = 0; j < shell.VertexCount(); ++j) {
            const auto edges = vertexEdges.edgesOfVertex[j];
            const size_t edge = edges.empty() ? OvNoIndex : firstEdge + 2 * edges[0];
            file.WriteFormat("vertex $-1 %s $%zu #\r\n", Ref(edge).c_str(), firstVertex + 2 * j + 1);
            const OvPoint3d& p = shell.Vertex(j);
            file.WriteFormat("point $-1 %.9g %.9g %.9g #\r\n", double(p.x), double(p.y), double(p.z));
        }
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

    void WriteFace(CStdioFileEx& file, size_t k) const
    {
        const size_t face = FaceRecord(k);
        file.WriteFormat("face $-1 %s $%zu $%zu $-1 $%zu forward single #\r\n",
                         Ref(k + 1 < facetCount ? face + 6 : OvNoIndex).c_str(), face + 1, lump + 1, face + 2);
        file.WriteFormat("loop $-1 $-1 $%zu $%zu #\r\n", face + 3, face);

        const OvTriangle3d t = shell.Triangle(k);
        const OvPoint3d normal = TriangleNormal(t);
        const OvPoint3d u = Subtract(t.p[1], t.p[0]);
        file.WriteFormat("plane-surface $-1 %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g forward_v I I I I #\r\n",
                         double(t.p[0].x), double(t.p[0].y), double(t.p[0].z), double(normal.x), double(normal.y),
                         double(normal.z), double(u.x), double(u.y), double(u.z));

        const OvFacetEdgeRecord& sides = topology.facetEdges[k];
        for (size_t r = 0; r < 3; ++r) {
            const size_t e = sides[r].edge;
            // The partner is the coedge of the highest-numbered other facet on the edge.
            size_t partner = OvNoIndex;
            for (const size_t other : edgeFacets.facetsOfEdge[e])
                if (other != k)
                    partner = CoedgeOn(other, e);
            file.WriteFormat("coedge $-1 $%zu $%zu %s $%zu %s $%zu $-1 #\r\n", face + 3 + (r + 1) % 3,
                             face + 3 + (r + 2) % 3, Ref(partner).c_str(), firstEdge + 2 * e,
                             sides[r].reversed ? "reversed" : "forward", face + 1);
        }
    }

    void WriteEdge(CStdioFileEx& file, size_t e) const
    {
        const OvEdge& edge = topology.edges[e];
        const auto facets = edgeFacets.facetsOfEdge[e];
        const size_t coedge = facets.empty() ? OvNoIndex : CoedgeOn(facets[0], e);
        file.WriteFormat("edge $-1 $%zu $%zu %s $%zu forward #\r\n", firstVertex + 2 * edge.from,
                         firstVertex + 2 * edge.to, Ref(coedge).c_str(), firstEdge + 2 * e + 1);
        const OvPoint3d& a = shell.Vertex(edge.from);
        const OvPoint3d direction = NormalizeOrZero(Subtract(shell.Vertex(edge.to), a));
        file.WriteFormat("straight-curve $-1 %.9g %.9g %.9g %.9g %.9g %.9g I I #\r\n", double(a.x), double(a.y),
                         double(a.z), double(direction.x), double(direction.y), double(direction.z));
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
    canRead = false;
    canWrite = true;
    supportsGroups = false;
    description = "Standard ACIS Text";
    AddExtension("sat");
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
