#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quarvel::test {

// A test server written in Python (tests/support/servers), run by Debian's
// /usr/bin/python3 on 127.0.0.1 port 0. The script prints "KEY value" lines
// (at least "PORT n") and "READY"; it serves until its standard input closes.
class ServerProcess
{
public:
    ServerProcess(const std::string& script, const std::vector<std::string>& arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const;
    // A value the script printed, empty when it printed none.
    std::string value(const std::string& key) const;

private:
    pid_t m_pid = -1;
    int m_input = -1;
    std::map<std::string, std::string> m_values;
};

// A port of 127.0.0.1 that was free a moment ago and has no listener now,
// where a server has gone.
int closedLoopbackPort();

} // namespace quarvel::test
