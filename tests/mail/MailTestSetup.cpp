/*
 * Builds the server arguments and the client profile from one shared login and folder, so both
 * ends of a mail test agree on user and password, and the client trusts the very cert.pem the
 * server presents.
 */
#include "tests/mail/MailTestSetup.h"

namespace quarvel::test {

std::vector<std::string> tlsServerArguments(const std::string& folder)
{
    return {"--cert", folder + "/cert.pem", "--key",      folder + "/key.pem",
            "--user", kMailTestUser,        "--password", kMailTestPassword};
}

mail::MailProfile testMailProfile(int port, const std::string& folder)
{
    mail::MailProfile profile;
    profile.server = "127.0.0.1";
    profile.port = port;
    profile.user = kMailTestUser;
    profile.password = kMailTestPassword;
    profile.from = "alice@example.org";
    profile.caFile = folder + "/cert.pem";
    return profile;
}

std::optional<core::Error> failureOf(const core::Status& status)
{
    if (status)
        return std::nullopt;
    return status.error();
}

} // namespace quarvel::test
