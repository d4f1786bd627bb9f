// SPDX-License-Identifier: MIT
// The lines of an OFF file: the part of a line that carries data, and a face
// line read into the mesh builder, by the plain-triangle line where it is
// "3 a b c" in plain digits and by the general road otherwise. Only the OFF
// reader uses these; they sit in a header of their own so that its test can
// run both roads on the same lines. They are static, so that the reader
// compiles them as functions of its own file (inlined where called once).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "OvAsciiText.h"
#include "OvIndexedMeshBuilder.h"
#include "OvMeshFiler.h"
#include "OvTextScan.h"

namespace OvOffLine {

// The part of the line that carries data: white space trimmed at both ends,
// cut at the first "#", trimmed again. Empty for a blank or comment line.
static void DataOfLine(std::string_view line, const char*& begin, const char*& end)
{
    begin = line.data();
    end = begin + line.size();
    if (const void* hash = std::memchr(begin, '#', line.size()))
        end = static_cast<const char*>(hash);
    while (begin < end && IsAsciiSpace(*begin))
        ++begin;
    while (end > begin && IsAsciiSpace(end[-1]))
        --end;
}

// The next blank-separated token of [cursor, end), or false when none is left.
static bool NextToken(const char*& cursor, const char* end, const char*& token, const char*& tokenEnd)
{
    while (cursor < end && IsAsciiSpace(*cursor))
        ++cursor;
    if (cursor == end)
        return false;
    token = cursor;
    while (cursor < end && !IsAsciiSpace(*cursor))
        ++cursor;
    tokenEnd = cursor;
    return true;
}

// One index of a plain triangle line (see ScanPlainTriangle): white space,
// then one to nine digits ending the token, making a value below `limit`.
static bool ScanPlainIndex(const char*& p, const char* end, size_t limit, size_t& value)
{
    while (p < end && IsAsciiSpace(*p))
        ++p;
    const char* const digits = p;
    value = 0;
    while (p < end && p - digits < 9 && *p >= '0' && *p <= '9')
        value = value * 10 + static_cast<size_t>(*p++ - '0');
    return p != digits && (p == end || IsAsciiSpace(*p)) && value < limit;
}

// The corners of a face line that is the count 3 and three indices below
// `limit` in plain decimal digits (at most nine each), all separated by white
// space; what follows the third index is passed over, as on the general road.
// False for any other line, which then takes the general road: it reads such
// a line to the same triangle, and gives the error for a line that has one.
//
// Must give, for every line it takes, the triangle the general road
// (ReadFaceLine<false>) gives; OvMeshOffFilerTest's
// PlainTriangleLineGivesWhatTheGeneralRoadGives runs both on one table.
static bool ScanPlainTriangle(const char* p, const char* end, size_t limit, size_t& a, size_t& b, size_t& c)
{
    if (end - p < 2 || p[0] != '3' || !IsAsciiSpace(p[1]))
        return false;
    ++p;
    return ScanPlainIndex(p, end, limit, a) && ScanPlainIndex(p, end, limit, b) && ScanPlainIndex(p, end, limit, c);
}

[[noreturn]] static void Throw(const char* message, int line)
{
    throw OvMeshFilerException(message, line);
}

// What was read before a failure stays in the mesh, as it would line by line.
[[noreturn]] static void Fail(OvIndexedMeshBuilder& builder, const char* message, int line)
{
    builder.Finish();
    Throw(message, line);
}

// Adds the triangles of one face line (data only: white space trimmed, the
// comment cut off): its polygon as a fan around the first corner. Fails the
// read on a line that is no face or names a point that is not there. Without
// kPlainLineFirst every line takes the general road, the plain-triangle
// line's reference.
template <bool kPlainLineFirst = true>
static void ReadFaceLine(const char* cursor, const char* end, size_t vertexTotal, OvIndexedMeshBuilder& builder,
                         int lineNumber)
{
    // Most lines of most files are triangles: read at once.
    size_t a = 0, b = 0, c = 0;
    if constexpr (kPlainLineFirst) {
        if (ScanPlainTriangle(cursor, end, vertexTotal, a, b, c)) {
            builder.AddTriangle(a, b, c);
            return;
        }
    }

    const char* token;
    const char* tokenEnd;
    int cornerCount;
    // A negative corner count is out of range like any count that the line
    // cannot hold.
    if (!NextToken(cursor, end, token, tokenEnd) || !ScanInt(token, tokenEnd, cornerCount) || cornerCount < 0)
        Fail(builder, "Invalid file format.", lineNumber);
    for (int k = 0; k < cornerCount; ++k) {
        // The number that begins the next token; the rest of the token is passed over.
        int number;
        if (!ScanInt(cursor, end, number))
            Fail(builder, "Invalid file format.", lineNumber);
        while (cursor < end && !IsAsciiSpace(*cursor))
            ++cursor;
        if (number < 0 || static_cast<size_t>(number) >= vertexTotal)
            Fail(builder, "Vertex index is out of range.", lineNumber);
        const auto vertex = static_cast<size_t>(number);
        // A fan around the first corner: (i0, i1, i2), (i0, i2, i3), ...
        if (k == 0)
            a = vertex;
        else if (k == 1)
            b = vertex;
        else if (k == 2)
            c = vertex;
        else {
            b = c;
            c = vertex;
        }
        if (k >= 2)
            builder.AddTriangle(a, b, c);
    }
}

} // namespace OvOffLine
