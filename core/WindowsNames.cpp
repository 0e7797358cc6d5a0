/*
 * Tells which Windows rule a file name breaks, and makes a name that breaks none of them. Both
 * functions share the device name test and work on the name alone, without asking the file system.
 */
#include "core/WindowsNames.h"

#include "core/TextCase.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quarvel::core {

namespace {

// Without a dot, find gives npos and the stem is the whole name. For a stem of blanks or nothing,
// npos + 1 wraps to 0 and trimmed is empty, which matches no device.
bool isDeviceName(std::string_view name)
{
    // The device answers to its name with any extension: "nul.txt" too.
    const std::string_view stem = name.substr(0, name.find('.'));
    // Windows also ignores blanks before the extension: "CON .txt".
    const std::string_view trimmed = stem.substr(0, stem.find_last_not_of(' ') + 1);
    constexpr std::array<std::string_view, 4> kPlain{"CON", "PRN", "AUX", "NUL"};
    for (const std::string_view device : kPlain) {
        if (equalIgnoringAsciiCase(trimmed, device))
            return true;
    }
    if (trimmed.size() < 4 || !(equalIgnoringAsciiCase(trimmed.substr(0, 3), "COM") ||
                                equalIgnoringAsciiCase(trimmed.substr(0, 3), "LPT")))
        return false;
    // Windows counts the superscript digits ¹ ² ³ (UTF-8) among the ports too.
    const std::string_view number = trimmed.substr(3);
    // A superscript takes two bytes, so the whole rest is compared. "COM10" leaves "10", which
    // matches neither form and passes.
    constexpr std::array<std::string_view, 3> kSuperscripts{"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') ||
           std::find(kSuperscripts.begin(), kSuperscripts.end(), number) != kSuperscripts.end();
}

} // namespace

// The first broken rule is the one reported: "a?b:" is told about its colon.
std::optional<std::string> brokenWindowsNameRule(const std::string& name)
{
    const std::string quoted = "the name \"" + name + "\"";
    if (name.find(':') != std::string::npos)
        return quoted + " holds \":\", which names a hidden stream of a file on Windows";
    if (name.find_first_of("<>\"|?*") != std::string::npos)
        return quoted + " holds one of < > \" | ? *, which Windows does not allow";
    if (!name.empty() && (name.back() == '.' || name.back() == ' '))
        return quoted + " ends with a dot or a blank, which Windows drops";
    if (isDeviceName(name))
        return quoted + " is a device on Windows";
    return std::nullopt;
}

std::string windowsSafeName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe) {
        if (std::string_view(":<>\"|?*").find(c) != std::string_view::npos)
            c = '_';
    }
    // Trailing characters go before the device test: "NUL. " becomes "NUL" and then "_NUL". A name
    // of dots alone ends up empty and becomes "_".
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' '))
        safe.pop_back();
    if (safe.empty())
        return "_";
    return isDeviceName(safe) ? "_" + safe : safe;
}

} // namespace quarvel::core
