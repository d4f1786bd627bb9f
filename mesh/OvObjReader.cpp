// SPDX-License-Identifier: MIT
#include "OvObjReader.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "OvAsciiText.h"
#include "OvMeshFiler.h"
#include "OvPath.h"

namespace {

// Reads one number the way scanf's "%g" does: leading white space is skipped,
// then the longest number that stands there (sign, decimal or hexadecimal
// digits, exponent, "inf", "nan"). Null when no number stands there.
const char* ParseFloat(const char* p, const char* end, float& value)
{
    while (p < end && IsAsciiSpace(*p))
        ++p;
    const char* start = p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p == end || *p == '+' || *p == '-')
        return nullptr;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // Hexadecimal numbers are rare enough to take the C library's slower road.
        const std::string copy(start, end);
        char* stop = nullptr;
        value = std::strtof(copy.c_str(), &stop);
        return stop == copy.c_str() ? nullptr : start + (stop - copy.c_str());
    }
    float parsed = 0.0f;
    const auto [stop, error] = std::from_chars(p, end, parsed, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return nullptr;
    if (error == std::errc::result_out_of_range) {
        // Overflow gives infinity and underflow zero, as the C library does.
        const std::string copy(p, stop);
        parsed = std::strtof(copy.c_str(), nullptr);
    }
    value = negative ? -parsed : parsed;
    return stop;
}

// Reads an index the way scanf's "%d" does (white space, optional sign, digits;
// anything after the digits is not looked at), but without wrapping: a value
// beyond 32 bits comes back as INT64_MAX or INT64_MIN. False when no digit stands there.
bool ParseIndex(std::string_view token, int64_t& value)
{
    size_t i = 0;
    while (i < token.size() && IsAsciiSpace(token[i]))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    if (i == token.size() || token[i] < '0' || token[i] > '9')
        return false;
    int64_t magnitude = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        if (magnitude <= INT32_MAX + int64_t {1})
            magnitude = magnitude * 10 + (token[i] - '0');
    }
    if (magnitude > INT32_MAX + int64_t {1})
        value = negative ? INT64_MIN : INT64_MAX;
    else
        value = negative ? -magnitude : magnitude;
    return true;
}

// Calls fn for every run of characters between spaces.
template <typename Fn> void ForEachToken(std::string_view text, Fn&& fn)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            fn(text.substr(start, i - start));
    }
}

} // namespace

OvObjReader::OvObjReader(const std::string& path, const std::string& defaultGroupName)
    : defaultGroup(defaultGroupName.empty() ? GetPathTitle(path) : defaultGroupName)
{
    loneCrEndsLine = true;
    if (!Open(path, kReadText))
        throw OvMeshFilerException("Can not open file.");
}

void OvObjReader::Fail(const char* message) const
{
    throw OvMeshFilerException(message, lineCounter);
}

bool OvObjReader::Read(OvObjDataBuilder& target)
{
    builder = &target;
    try {
        while (NextStatement()) {
            if (keyword.size() != 1)
                continue;
            switch (keyword[0]) {
            case 'g':
                ParseGroup();
                break;
            case 'v':
                ParseVertex();
                break;
            case 'f':
                ParseFace();
                break;
            default:
                break;
            }
        }
    } catch (const OvFileException&) {
        builder = nullptr;
        throw OvMeshFilerException("Can not read file.");
    } catch (...) {
        builder = nullptr;
        throw;
    }
    builder = nullptr;
    return true;
}

bool OvObjReader::NextStatement()
{
    keyword.clear();
    rest.clear();
    pending.clear();
    std::string_view line;
    while (ReadLine(line)) {
        std::string_view text = TrimAsciiSpace(line);
        const size_t hash = text.find('#');
        if (hash != std::string_view::npos)
            text = TrimAsciiSpace(text.substr(0, hash));
        if (text.empty())
            continue;
        if (pending.empty() && text.back() != '\\' && text.find('\t') == std::string_view::npos) {
            // The common case, a statement on one line without tabs, needs no pending copy.
            const size_t space = text.find(' ');
            keyword.assign(text.substr(0, space));
            LowerAscii(keyword);
            if (space != std::string_view::npos)
                rest.assign(text.substr(space + 1));
            return true; // the text is trimmed, so the keyword is not empty
        }
        const size_t start = pending.size();
        pending.append(text);
        for (size_t i = start; i < pending.size(); ++i)
            if (pending[i] == '\t')
                pending[i] = ' ';
        if (pending.back() == '\\') {
            while (!pending.empty() && pending.back() == '\\')
                pending.pop_back();
            // A line of nothing but backslashes joins nothing.
            if (!pending.empty())
                pending += ' ';
            continue;
        }
        const size_t space = pending.find(' ');
        keyword.assign(pending, 0, space);
        LowerAscii(keyword);
        if (space != std::string::npos)
            rest.assign(pending, space + 1);
        if (!keyword.empty())
            return true;
        pending.clear();
    }
    return false;
}

void OvObjReader::ParseGroup()
{
    currentGroups.clear();
    ForEachToken(rest, [&](std::string_view token) {
        // A name is the token's first run of non-blank characters, as "%s" reads it.
        size_t first = 0;
        while (first < token.size() && IsAsciiSpace(token[first]))
            ++first;
        size_t last = first;
        while (last < token.size() && !IsAsciiSpace(token[last]))
            ++last;
        if (last == first)
            Fail("Invalid file format.");
        currentGroups.emplace_back(token.substr(first, last - first));
    });
}

void OvObjReader::ParseVertex()
{
    const char* p = rest.data();
    const char* end = p + rest.size();
    float xyz[3];
    for (float& coordinate : xyz) {
        p = ParseFloat(p, end, coordinate);
        if (p == nullptr)
            Fail("Invalid file format.");
    }
    // A point that is not finite enters no mesh (OvNoIndex); faces that use it are dropped.
    const size_t vertex = builder->AddVertex({xyz[0], xyz[1], xyz[2]});
    if (ordinalsAreVertices && vertex != vertexCount) {
        // The first statement that is not the next new vertex: from here on the table answers.
        ordinalsAreVertices = false;
        vertexIndex.Reserve(vertexCount + 1);
        for (size_t ordinal = 0; ordinal < vertexCount; ++ordinal)
            vertexIndex.PushBack(static_cast<OvIndex32>(ordinal));
    }
    if (!ordinalsAreVertices)
        vertexIndex.PushBack(ToIndex32(vertex));
    ++vertexCount;
}

void OvObjReader::ParseFace()
{
    faceVertices.clear();
    const int64_t n = static_cast<int64_t>(vertexCount);
    ForEachToken(rest, [&](std::string_view token) {
        int64_t index = 0;
        if (!ParseIndex(token, index))
            Fail("Invalid file format.");
        int64_t ordinal;
        if (index >= 1 && index <= n)
            ordinal = index - 1;
        else if (index <= -1 && index >= -n)
            ordinal = n + index;
        else
            Fail("Vertex index is out of range.");
        faceVertices.push_back(ordinalsAreVertices ? static_cast<OvIndex32>(ordinal)
                                                   : vertexIndex.At(static_cast<size_t>(ordinal)));
    });
    for (size_t j = 1; j + 1 < faceVertices.size(); ++j) {
        const OvFacet facet {{faceVertices[0], faceVertices[j], faceVertices[j + 1]}};
        if (facet.v[0] == OvNoIndex32 || facet.v[1] == OvNoIndex32 || facet.v[2] == OvNoIndex32)
            continue;
        // A refused triangle (two corners on one vertex) is silently left out.
        if (currentGroups.empty())
            builder->AddTriangle(defaultGroup, facet);
        else if (currentGroups.size() == 1)
            builder->AddTriangle(currentGroups.front(), facet);
        else
            builder->AddSharedTriangle(currentGroups, facet);
    }
}
