#pragma once

#include <string>

// UTF-8, the file layer's text, to and from UTF-16, the text of the wide
// Win32 calls. Ill-formed input becomes U+FFFD rather than a wrong name.
namespace quarvel::core::platform {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

} // namespace quarvel::core::platform
