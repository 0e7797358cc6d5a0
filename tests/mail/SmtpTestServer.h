#pragma once

#include "tests/support/ServerProcess.h"

#include <string>
#include <vector>

namespace quarvel::test {

// tests/support/servers/smtp_server.py (aiosmtpd) on 127.0.0.1 and a free
// port; the server ends when the object goes.
class SmtpTestServer
{
public:
    explicit SmtpTestServer(const std::vector<std::string>& arguments)
        : m_process("smtp_server.py", arguments)
    {}

    int port() const { return m_process.port(); }

    // Writes cert.pem and key.pem (subject alternative name IP 127.0.0.1)
    // into folder.
    static void makeCertificate(const std::string& folder);

private:
    ServerProcess m_process;
};

} // namespace quarvel::test
