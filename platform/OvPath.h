// SPDX-License-Identifier: MIT
// Path helpers ("/" is the only separator), the process's private temporary
// folder, the running program's path and fresh temporary file names.
#pragma once

#include <string>

// The folder part of a path, ending with "/" when there is one. One trailing "/"
// is dropped first, so the folder of a folder path is its parent:
// "/a/b/f.obj" and "/a/b/c/" both give "/a/b/"; "f.obj" gives "".
std::string GetPathFolder(const std::string& path);

// The extension of the last component without its dot ("gz" for "x.tar.gz";
// "obj" for ".obj"); empty when there is none.
std::string GetPathExtension(const std::string& path);

// The last component without its extension ("model.final" for "/a/model.final.obj").
std::string GetPathTitle(const std::string& path);

// The process's private temporary folder, ending with "/": made on first use with
// mkdtemp (mode 0700) under $TMPDIR or /tmp, and removed with its contents at
// exit. When it cannot be made, $TMPDIR or /tmp itself.
std::string GetTempFolder();

// The full path of the running program (from /proc/self/exe); empty on failure.
std::string GetModulePath();

// A path in the temporary folder named "ov%06x.<extension>" (a random 24-bit
// number) that names no existing entry of any kind. Nothing is created. Empty
// only if every one of many draws was taken.
std::string MakeTempFileName(const std::string& extension);
