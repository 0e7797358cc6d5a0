#pragma once

namespace quarvel::cli {

// Flushes standard output and says whether everything written there arrived;
// when not, the reason is printed. To be called once, before exiting.
bool closeStandardOutput();

} // namespace quarvel::cli
