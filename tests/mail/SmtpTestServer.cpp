/*
 * Makes the test certificate by running the server script with --make-cert, and throws when that
 * exits with anything but zero.
 */
#include "tests/mail/SmtpTestServer.h"

#include <cstdlib>
#include <stdexcept>

namespace quarvel::test {

void SmtpTestServer::makeCertificate(const std::string& folder)
{
    const std::string command = std::string("/usr/bin/python3 ") + QUARVEL_SMTP_SERVER_SCRIPT +
                                " --make-cert '" + folder + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("making the test certificate failed");
}

} // namespace quarvel::test
