#pragma once

#include <optional>
#include <string>

namespace quarvel::core {

// The rules Windows adds for a file name, which the Windows build's readers
// apply beyond the shared one: no ":" (it would open an alternate data
// stream), none of <>"|?*, no reserved device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, COM¹-COM³, LPT¹-LPT³, with any extension), no
// trailing dot or blank. Says which rule the name breaks, or nothing.
std::optional<std::string> brokenWindowsNameRule(const std::string& name);

// A name close to name that brokenWindowsNameRule lets pass: each of :<>"|?*
// becomes "_", trailing dots and blanks go, and a device name gets a "_"
// in front.
std::string windowsSafeName(const std::string& name);

} // namespace quarvel::core
