#pragma once

#include "core/Error.h"
#include "mail/MailProfile.h"

#include <optional>

#include <string>
#include <vector>

namespace quarvel::test {

// The one login the mail tests' TLS server takes.
inline const std::string kMailTestUser = "alice";
inline const std::string kMailTestPassword = "correct horse";

// smtp_server.py's arguments for STARTTLS and AUTH with that login, its
// certificate and key in folder (SmtpTestServer::makeCertificate).
std::vector<std::string> tlsServerArguments(const std::string& folder);

// A profile for that server on port, trusting the certificate in folder,
// sending as alice@example.org.
mail::MailProfile testMailProfile(int port, const std::string& folder);

// The error a mail call ended with, or nothing when it worked.
std::optional<core::Error> failureOf(const core::Status& status);

} // namespace quarvel::test
