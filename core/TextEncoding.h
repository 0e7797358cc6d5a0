#pragma once

#include <optional>
#include <string>

// The two encodings that record 1 of a descriptor may hold.
namespace quarvel::core {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::string& bytes);
// Windows-1252 bytes for UTF-8 text, or nothing when a character has no place
// there (or the text is not valid UTF-8).
std::optional<std::string> utf8ToWindows1252(const std::string& utf8);
// Every byte has a meaning; the five unassigned ones map to the C1 controls of
// the same number, as Windows does.
std::string windows1252ToUtf8(const std::string& bytes);

} // namespace quarvel::core
