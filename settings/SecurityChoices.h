#pragma once

#include "ftp/UploadSettings.h"
#include "mail/MailProfile.h"

#include <QString>

#include <optional>

// The stored words of the two security choices, and their one parser each.
// The empty text is the default choice; any other unknown word is nothing.
namespace quarvel::settings {

std::optional<ftp::FtpSecurity> parseFtpSecurity(const QString& word);
QString ftpSecurityWord(ftp::FtpSecurity security);
inline constexpr char kFtpSecurityWords[] = "tls, tls-if-offered or none";

std::optional<mail::MailSecurity> parseMailSecurity(const QString& word);
QString mailSecurityWord(mail::MailSecurity security);
inline constexpr char kMailSecurityWords[] = "starttls, tls or none";

} // namespace quarvel::settings
