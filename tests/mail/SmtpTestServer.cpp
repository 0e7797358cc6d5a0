#include "SmtpTestServer.h"

#include <cstdio>
#include <stdexcept>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

const char* const kPython = "/usr/bin/python3";

pid_t startScript(const std::vector<std::string>& arguments, int input[2], int output[2])
{
    std::vector<const char*> argv{kPython, QUARVEL_SMTP_SERVER_SCRIPT};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        for (int fd : {input[0], input[1], output[0], output[1]})
            close(fd);
        execv(kPython, const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    return pid;
}

} // namespace

SmtpTestServer::SmtpTestServer(const std::vector<std::string>& arguments)
{
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0)
        throw std::runtime_error("pipe failed");
    m_pid = startScript(arguments, input, output);
    close(input[0]);
    close(output[1]);
    m_input = input[1];
    FILE* reply = fdopen(output[0], "r");
    if (!reply || std::fscanf(reply, "%d", &m_port) != 1 || m_pid < 0) {
        if (reply)
            std::fclose(reply);
        throw std::runtime_error("the SMTP test server did not start");
    }
    std::fclose(reply);
}

SmtpTestServer::~SmtpTestServer()
{
    close(m_input); // the server ends at the end of its input
    int status = 0;
    for (int tries = 0; tries < 50 && waitpid(m_pid, &status, WNOHANG) == 0; ++tries)
        usleep(100000);
    if (waitpid(m_pid, &status, WNOHANG) == 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
}

void SmtpTestServer::makeCertificate(const std::string& folder)
{
    const std::string command =
        std::string(kPython) + " " + QUARVEL_SMTP_SERVER_SCRIPT + " --make-cert '" + folder + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("making the test certificate failed");
}

} // namespace quarvel::test
