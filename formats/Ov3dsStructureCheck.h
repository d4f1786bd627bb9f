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

bool Is3dsStructureSound(const unsigned char* data, size_t size);
