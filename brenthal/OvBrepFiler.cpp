// SPDX-License-Identifier: MIT
#include "OvBrepFiler.h"

#include "OvPath.h"
#include "OvShapeList.h"

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

bool BrepTableCountsFit(const std::string& text)
{
    // The header of each table of a BREP file: a keyword and the number of
    // entries that follow. Every entry takes at least two characters.
    static const char* const tables[] = {
        "Locations", "Curve2ds",       "Curves", "Polygon3D", "PolygonOnTriangulations",
        "Surfaces",  "Triangulations", "TShapes"};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Table headers start with a capital; data lines with a digit, sign or blank.
        if (line.empty() || line[0] < 'A' || line[0] > 'Z')
            continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (std::find_if(std::begin(tables), std::end(tables), [&](const char* t) { return keyword == t; }) ==
            std::end(tables))
            continue;
        long long count = 0;
        if (!(words >> count))
            return false;
        const std::streamoff consumed = lines.tellg() < 0 ? std::streamoff(text.size()) : std::streamoff(lines.tellg());
        const long long left = static_cast<long long>(text.size()) - consumed;
        if (count < 0 || count > left / 2)
            return false;
    }
    return true;
}

bool OvBrepFiler::Read(const std::string& path, OvShapeList& list)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        return false;
    const std::string text = content.str();
    // OpenCASCADE loops over a table's claimed count whatever the file holds;
    // a count beyond the file's size would keep it busy for minutes.
    if (!BrepTableCountsFit(text))
        return false;
    std::istringstream stream(text);
    // OpenCASCADE goes on reading from a stream that has failed (a file cut
    // short, a word where a number belongs) and some of its loops never end
    // on one: the first failed read throws instead.
    stream.exceptions(std::ios::failbit | std::ios::badbit);
    TopoDS_Shape shape;
    try {
        BRepTools::Read(shape, stream, BRep_Builder());
    } catch (const std::ios::failure&) {
        return false;
    }
    if (shape.IsNull())
        return false;
    list.Add(shape, GetPathTitle(path));
    return list.Count() > 0;
}

bool OvBrepFiler::Write(const std::string& path, OvShapeList& list)
{
    if (list.Count() == 1)
        return BRepTools::Write(list.ShapeAt(0), path.c_str());
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (size_t i = 0; i < list.Count(); ++i) {
        if (!list.ShapeAt(i).IsNull())
            builder.Add(all, list.ShapeAt(i));
    }
    return BRepTools::Write(all, path.c_str());
}
