// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

// A Yes/No question a filer asks while it writes, such as "Create a binary STL
// file?": the viewer shows a box, tests and tools give a fixed answer. True is Yes.
using OvYesNoQuestion = std::function<bool(const std::string& question)>;

// An answer that never asks: always Yes or always No.
inline OvYesNoQuestion OvFixedAnswer(bool yes)
{
    return [yes](const std::string&) { return yes; };
}
