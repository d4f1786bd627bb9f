// SPDX-License-Identifier: MIT
#include "OvToolCommandLine.h"

#include "OvAsciiText.h"

void OvCommandLineInfo::ParseParam(std::string_view param, bool isSwitch)
{
    if (!isSwitch)
        return;
    const struct
    {
        std::string_view name;
        std::string* field;
    } switches[] = {{"ovi", &inputPath}, {"ovo", &outputPath}, {"ovx", &modeWord}};
    for (const auto& entry : switches) {
        if (!param.starts_with(entry.name))
            continue;
        // The separator after the name is skipped whatever it is; a bare name
        // leaves an empty value.
        const size_t valueStart = entry.name.size() + 1;
        std::string_view value = valueStart < param.size() ? param.substr(valueStart) : std::string_view {};
        value = TrimAsciiSpace(value);
        // Quotes go only at the two ends, all of them there; inner ones stay.
        const auto first = value.find_first_not_of('"');
        value = first == std::string_view::npos ? std::string_view {} : value.substr(first);
        const auto last = value.find_last_not_of('"');
        value = last == std::string_view::npos ? std::string_view {} : value.substr(0, last + 1);
        entry.field->assign(value);
        return;
    }
}

void ParseToolCommandLine(int argc, const char* const* argv, OvCommandLineInfo& info)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] ? argv[i] : "";
        const bool isSwitch = !argument.empty() && (argument[0] == '/' || argument[0] == '-');
        info.ParseParam(isSwitch ? argument.substr(1) : argument, isSwitch);
    }
}
