#include "settings/SecurityChoices.h"

#include <cstddef>

namespace quarvel::settings {
namespace {

template <typename Choice> struct Word
{
    Choice choice;
    const char* word;
};

constexpr Word<ftp::FtpSecurity> kFtpWords[] = {{ftp::FtpSecurity::Tls, "tls"},
                                                {ftp::FtpSecurity::TlsIfOffered, "tls-if-offered"},
                                                {ftp::FtpSecurity::None, "none"}};
constexpr Word<mail::MailSecurity> kMailWords[] = {{mail::MailSecurity::StartTls, "starttls"},
                                                   {mail::MailSecurity::Tls, "tls"},
                                                   {mail::MailSecurity::None, "none"}};

// The first of the table is the default, which the empty text also names.
template <typename Choice, std::size_t N>
std::optional<Choice> parse(const Word<Choice> (&words)[N], const QString& text)
{
    const QString word = text.trimmed();
    if (word.isEmpty())
        return words[0].choice;
    for (const Word<Choice>& each : words)
        if (word == QLatin1String(each.word))
            return each.choice;
    return std::nullopt;
}

template <typename Choice, std::size_t N>
QString wordOf(const Word<Choice> (&words)[N], Choice choice)
{
    for (const Word<Choice>& each : words)
        if (each.choice == choice)
            return QLatin1String(each.word);
    return QLatin1String(words[0].word);
}

} // namespace

std::optional<ftp::FtpSecurity> parseFtpSecurity(const QString& word)
{
    return parse(kFtpWords, word);
}

QString ftpSecurityWord(ftp::FtpSecurity security)
{
    return wordOf(kFtpWords, security);
}

std::optional<mail::MailSecurity> parseMailSecurity(const QString& word)
{
    return parse(kMailWords, word);
}

QString mailSecurityWord(mail::MailSecurity security)
{
    return wordOf(kMailWords, security);
}

} // namespace quarvel::settings
