// SPDX-License-Identifier: MIT
// A check of a 3D Studio file's chunk structure, made before lib3ds sees the
// bytes: lib3ds trusts the file's lengths, counts and indices and crashes, loops
// or allocates without bound on crafted files.
//
// A chunk is a 16-bit id and a 32-bit length (both little endian; the length
// counts the 6-byte header) followed by its data; container chunks hold further
// chunks after their own fixed data. The check walks every container lib3ds
// descends into and requires
// - every chunk to fit inside its parent, with a length of at least 6;
// - every counted array (points, faces, texture vertices, point flags, material
//   face groups, keyframer keys) to fit inside its chunk, and strings to end there;
// - every face's point numbers to lie below the point count of its object;
// - every material group's face numbers to lie below its face array's count.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

bool Is3dsStructureSound(const unsigned char* data, size_t size);

// An object node of the keyframer: the name of the mesh it places and its pivot.
struct Ov3dsObjectNode
{
    std::string name; // the file's 8-bit bytes
    float pivot[3] = {0.0f, 0.0f, 0.0f};
};

// Of a file that passed Is3dsStructureSound: the object nodes of its keyframer
// chunks, in file order, and a new file that holds only the mesh objects: per
// triangle object its name, last point list, mesh matrix and faces (without their
// material and smoothing chunks). lib3ds is given only this file, which it
// always parses to the end. That matters beyond the crashes: lib3ds keeps the
// depth of its chunk reader in a static text that every parse it abandons
// leaves deeper, and that overflows (aborting the process) after some sixty
// abandoned parses; its keyframer reader also recurses without end on a node
// that names itself as its parent. Empty when a mesh name is longer than the 63
// bytes lib3ds can hold.
std::vector<unsigned char> Build3dsMeshScene(const std::vector<unsigned char>& file,
                                             std::vector<Ov3dsObjectNode>& objectNodes);
