/*
 * Runs a Python test server as a child process and talks to it through two pipes. The constructor
 * starts the script and reads its output until READY, keeping each "KEY value" line, so the server
 * can be used as soon as the object exists. The open write end of the child's input keeps the
 * script alive, and the destructor closes it to end the run.
 */
#include "tests/support/ServerProcess.h"

#include <cstdio>
#include <stdexcept>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quarvel::test {

ServerProcess::ServerProcess(const std::string& script, const std::vector<std::string>& arguments)
{
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps these descriptors out of the child, which gets just the two dup2 copies.
    // If it inherited the write end of its own input, it would never see that input close.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for the test server");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<std::string> words{"/usr/bin/python3",
                                   std::string(QUARVEL_TEST_SERVERS) + "/" + script};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of words, so words must not change or go before the
    // spawn.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    m_input = toChild[1];
    if (spawned != 0)
        throw std::runtime_error("the test server cannot be started");

    FILE* output = fdopen(fromChild[0], "r");
    char line[1024];
    bool ready = false;
    // Ends at READY or at end of output, which is how a script that dies early is noticed. "PORT
    // 40123" is kept as key PORT with value 40123.
    while (!ready && std::fgets(line, sizeof line, output)) {
        std::string text(line);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        const auto blank = text.find(' ');
        ready = text == "READY";
        if (blank != std::string::npos)
            m_values[text.substr(0, blank)] = text.substr(blank + 1);
    }
    std::fclose(output);
    if (!ready)
        throw std::runtime_error("the test server " + script + " did not start");
}

ServerProcess::~ServerProcess()
{
    ::close(m_input); // the script ends when its input closes
    // Waits up to 50 times 0.1 s, about five seconds, before killing the child; either way it is
    // reaped and leaves no zombie.
    for (int tries = 0; tries < 50; ++tries) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        usleep(100000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

int ServerProcess::port() const
{
    // Throws std::invalid_argument when the script printed no PORT line, since stoi gets an empty
    // string.
    return std::stoi(value("PORT"));
}

std::string ServerProcess::value(const std::string& key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::string() : found->second;
}

// Binds to port 0 so that the kernel picks a free port, reads the number back and closes the
// socket without ever listening. Another process may take the port afterwards.
int closedLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        throw std::runtime_error("no socket for a port probe");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(probe);
    if (!bound)
        throw std::runtime_error("no free port on 127.0.0.1");
    return ntohs(address.sin_port);
}

} // namespace quarvel::test
