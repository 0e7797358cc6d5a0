#pragma once

#include <string>
#include <vector>

namespace quarvel::test {

struct ProcessResult
{
    int exitStatus = -1; // 128 + signal number when a signal ended it
    std::string out;
    std::string err;
};

// Runs program (looked up on PATH when it has no "/") with arguments and
// waits for it. Standard input is /dev/null, so the program never sees a
// terminal, whoever runs the tests; workingDirectory empty keeps ours.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory = {});

// The quarvel program of this build.
std::string quarvelProgram();
// Copies quarvel and quarvel-full, which it runs from its own folder, into
// folder; the copy of quarvel.
std::string copyQuarvelInto(const std::string& folder);
ProcessResult runQuarvel(const std::vector<std::string>& arguments,
                         const std::string& workingDirectory = {});

} // namespace quarvel::test
