// SPDX-License-Identifier: MIT
// Opening a file for reading when it must be a regular file. A reader that
// opened a FIFO, /dev/zero or a terminal would wait forever or read without end;
// a symbolic link to a regular file is fine (it is followed).
#pragma once

#include <cstdio>
#include <string>

// A descriptor open for reading (close-on-exec, blocking), or -1 with errno set:
// EISDIR for a folder, EINVAL for anything else that is not a regular file. The
// open itself never blocks, not even on a FIFO without a writer.
int OvOpenRegularFile(const std::string& path);

// The same as a C stream ("rb"), or null with errno set.
std::FILE* OvOpenRegularStream(const std::string& path);

// True when the path names a regular file (or a link to one) that can be opened
// for reading, checked as OvOpenRegularFile opens it; false with errno set.
// For a reader that opens the path itself.
bool OvIsReadableRegularFile(const std::string& path);
