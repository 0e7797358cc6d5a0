/*
 * Ties the FTP and mail security choices to their stored words, with one table each for both
 * directions. The tables stay separate because the same position means different things in each.
 */
#include "settings/SecurityChoices.h"

#include "settings/ChoiceWords.h"

namespace quarvel::settings {
namespace {

// The first row is what empty text yields, so reordering would change the default to another level
// of security.
constexpr ChoiceWord<ftp::FtpSecurity> kFtpWords[] = {
    {ftp::FtpSecurity::Tls, "tls"},
    {ftp::FtpSecurity::TlsIfOffered, "tls-if-offered"},
    {ftp::FtpSecurity::None, "none"}};
// Here the first row, and so the default, is StartTls.
constexpr ChoiceWord<mail::MailSecurity> kMailWords[] = {{mail::MailSecurity::StartTls, "starttls"},
                                                         {mail::MailSecurity::Tls, "tls"},
                                                         {mail::MailSecurity::None, "none"}};

} // namespace

std::optional<ftp::FtpSecurity> parseFtpSecurity(const QString& word)
{
    return parseChoice(kFtpWords, word);
}

QString ftpSecurityWord(ftp::FtpSecurity security)
{
    return choiceWord(kFtpWords, security);
}

std::optional<mail::MailSecurity> parseMailSecurity(const QString& word)
{
    return parseChoice(kMailWords, word);
}

QString mailSecurityWord(mail::MailSecurity security)
{
    return choiceWord(kMailWords, security);
}

} // namespace quarvel::settings
