#pragma once

#include <string>

namespace quarvel::mail {

// How the connection to the mail server is protected: STARTTLS on the
// submission port (the default), TLS from the first byte, or none.
enum class MailSecurity
{
    StartTls,
    Tls,
    None
};

// Everything signing on needs: where the server is, how to reach it, who
// logs on and who the messages come from.
struct MailProfile
{
    std::string server;
    int port = 587;
    MailSecurity security = MailSecurity::StartTls;
    std::string user;
    std::string from;
    std::string password;
    // Kept in the store only when the user asked for it.
    bool rememberPassword = false;
    // Extra trusted certificates (PEM), beside the system's own.
    std::string caFile;

    bool operator==(const MailProfile&) const = default;
};

// The usual port of each kind of connection.
int defaultMailPort(MailSecurity security);

} // namespace quarvel::mail
