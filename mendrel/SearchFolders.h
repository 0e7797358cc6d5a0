#pragma once

#include <string>
#include <vector>

namespace quarvel::mendrel {

// Where Mendrel looks for the chunk set, in order: the current folder, then
// the program's own folder (a double-click in a file manager does not
// always make it the current one). Absolute paths, each once; "." when
// neither can be told.
std::vector<std::string> searchFolders();

} // namespace quarvel::mendrel
