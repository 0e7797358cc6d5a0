#pragma once

#include <string_view>

// quarvel-full, the program beside quarvel that carries out the commands
// needing the user's settings or a server.
namespace quarvel::cli {

bool isFullProgramCommand(std::string_view command);

// Replaces this process by quarvel-full from this program's folder, given
// the same arguments. Returns only when it cannot be started, with the
// reason printed and kFailure.
int runFullProgram(char* argv[]);

} // namespace quarvel::cli
