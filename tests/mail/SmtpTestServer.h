#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace quarvel::test {

// tests/mail/smtp_server.py (aiosmtpd) run by Debian's python on
// 127.0.0.1; the port is the one the server reports after binding. The
// server ends when the object goes.
class SmtpTestServer
{
public:
    explicit SmtpTestServer(const std::vector<std::string>& arguments);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return m_port; }

    // Writes cert.pem and key.pem (subject alternative name IP 127.0.0.1)
    // into folder.
    static void makeCertificate(const std::string& folder);

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_port = 0;
};

} // namespace quarvel::test
