/*
 * Turns the text of a host box into protocol, host and port, and those back into a root URL.
 * parseFtpHost takes off blanks, scheme and one closing slash, then splits host from port and
 * returns nullopt at the first part that does not fit. url() joins the fields without escaping, so
 * it relies on a host that has passed those checks.
 */
#include "settings/FtpHost.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace quarvel::ui {
namespace {

constexpr int kSftpPort = 22;
constexpr int kHighestPort = 65535;

std::string_view trimmed(std::string_view text)
{
    // The cast is needed because std::isspace is undefined for negative values, which bytes above
    // 127 have where char is signed.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Lowers the text alone, so the prefix has to be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char wanted, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == wanted;
           });
}

// Letters, digits, dots and hyphens: nothing that could end the host part of
// a URL or add a user, a path or a query to it.
bool isHostName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.front() != '-' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
           });
}

bool isIpv6Literal(std::string_view inner)
{
    return !inner.empty() && std::all_of(inner.begin(), inner.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
    });
}

std::optional<int> portNumber(std::string_view digits)
{
    int port = 0;
    const auto* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, port);
    // Comparing stop with end refuses "21x", and a number too large for int comes back as an
    // error.
    if (digits.empty() || error != std::errc() || stop != end || port < 1 || port > kHighestPort)
        return std::nullopt;
    return port;
}

} // namespace

std::string FtpHost::url() const
{
    const char* scheme = protocol == Protocol::Sftp ? "sftp://" : "ftp://";
    return scheme + host + ':' + std::to_string(port) + '/';
}

std::optional<FtpHost> parseFtpHost(const std::string& text)
{
    std::string_view rest = trimmed(text);
    FtpHost parsed;
    if (startsWithNoCase(rest, "sftp://")) {
        parsed.protocol = FtpHost::Protocol::Sftp;
        parsed.port = kSftpPort;
        rest.remove_prefix(7);
    } else if (startsWithNoCase(rest, "ftp://")) {
        rest.remove_prefix(6);
    }
    // One closing slash is how a server's address is often written.
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);

    std::string_view portText;
    bool hasPort = false;
    // Brackets go first, as the colons inside would pass for the port's. "[::1]:2121" closes at
    // index 4, which leaves the host "[::1]" and the port text "2121".
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos || !isIpv6Literal(rest.substr(1, close - 1)))
            return std::nullopt;
        parsed.host = std::string(rest.substr(0, close + 1));
        const std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        const auto colon = rest.find(':');
        const std::string_view name = rest.substr(0, colon);
        if (!isHostName(name))
            return std::nullopt;
        parsed.host = std::string(name);
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = rest.substr(colon + 1);
        }
    }
    if (hasPort) {
        const auto port = portNumber(portText);
        if (!port)
            return std::nullopt;
        parsed.port = *port;
    }
    return parsed;
}

} // namespace quarvel::ui
