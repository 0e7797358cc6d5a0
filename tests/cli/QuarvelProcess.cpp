/*
 * Starts a program with posix_spawnp, waits for it and returns its exit status with everything it
 * wrote. Output goes to two files in a temporary folder and is read back after the program ends,
 * so a program that writes a lot never blocks on a full pipe while waitpid waits. The quarvel
 * helpers build on this with the path in the QUARVEL_PROGRAM macro.
 */
#include "tests/cli/QuarvelProcess.h"

#include "tests/support/TempDir.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace quarvel::test {

namespace {

// posix_spawn wants writable C strings that outlive the call.
std::vector<char*> argumentVector(std::vector<std::string>& words)
{
    // The pointers lead into the strings of words, so words must not change or go away while the
    // result is in use.
    std::vector<char*> vector;
    for (std::string& word : words)
        vector.push_back(word.data());
    vector.push_back(nullptr);
    return vector;
}

} // namespace

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory)
{
    const TempDir capture;
    const std::string outPath = capture.file("out");
    const std::string errPath = capture.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::vector<char*> argv = argumentVector(words);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);

    int status = 0;
    // A signal can interrupt the wait before the program ends; only EINTR is worth another try.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("lost track of " + program);
    }
    ProcessResult result;
    // A program that exits with 3 gives 3; one killed by signal 9 gives 128 + 9 = 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readWholeFile(outPath);
    result.err = readWholeFile(errPath);
    return result;
}

std::string quarvelProgram()
{
    return QUARVEL_PROGRAM;
}

std::string copyQuarvelInto(const std::string& folder)
{
    const std::filesystem::path program = quarvelProgram();
    const std::filesystem::path copy = std::filesystem::path(folder) / program.filename();
    // copy_file throws when the target exists, so folder must hold neither program yet.
    std::filesystem::copy_file(program, copy);
    std::filesystem::copy_file(program.parent_path() / "quarvel-full",
                               copy.parent_path() / "quarvel-full");
    return copy.string();
}

ProcessResult runQuarvel(const std::vector<std::string>& arguments,
                         const std::string& workingDirectory)
{
    return runProgram(quarvelProgram(), arguments, workingDirectory);
}

} // namespace quarvel::test
