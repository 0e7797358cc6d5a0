#pragma once

#include <string>

namespace quarvel::transfer {

// text with every "errno N" or "errno: N" that libcurl writes into its
// messages replaced by the system's words for N, so that a person reads
// "Connection reset by peer" rather than a number.
std::string withSystemErrorTexts(const std::string& text);

} // namespace quarvel::transfer
