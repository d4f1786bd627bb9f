// SPDX-License-Identifier: MIT
// The failure of a file operation itself (open, read, write, flush, close), as
// distinct from bad content, which a filer reports as OvMeshFilerException.
#pragma once

#include <stdexcept>
#include <string>

class OvFileException : public std::runtime_error
{
public:
    enum class Cause
    {
        Open,
        Read,
        Write,
    };

    OvFileException(Cause failedCause, std::string filePath, int errnoValue);

    // "Can not open file.", "Can not read file." or "Can not write to file.".
    static const char* ShortMessage(Cause failedCause);

    Cause cause;
    std::string path;
    int errorNumber; // the errno of the failed call; 0 when there was none
};
