/*
 * Turns the host text and remote folder of the settings into a scheme, host, port and list of
 * folder parts, and builds from these the URL and the server path of a file. parse() strips the
 * scheme and one trailing slash, then leaves the rest to splitHostPort() and the folder to
 * splitFolder(); the first refusal ends it and names the text and the reason. urlFor() escapes
 * what it joins while sftpPathFor() joins it raw. Neither of them checks the file name, which is
 * what remoteNameProblem() is for.
 */
#include "ftp/UploadTarget.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>

namespace quarvel::ftp {
namespace {

core::Error refused(const std::string& what, const std::string& why)
{
    return core::Error::invalid(what, why);
}

bool isHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

// Splits "host", "host:port", "[v6]" or "[v6]:port".
core::Status splitHostPort(const std::string& text, std::string& host, int& port)
{
    std::string portText;
    // With "[::1]:2121" the bracket closes at 4, so host becomes "[::1]", inside "::1" and rest
    // ":2121". The colons of the address are thus never taken for the one before the port.
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string::npos)
            return refused(text, "the IPv6 address has no closing bracket");
        host = text.substr(0, close + 1);
        // Only the characters are tested here, so a zone such as "%eth0" is refused for its '%'.
        const std::string inside = text.substr(1, close - 1);
        if (inside.empty() ||
            inside.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos)
            return refused(text, "this is not an IPv6 address");
        const std::string rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':'))
            return refused(text, "only a port may follow the address");
        portText = rest.empty() ? std::string() : rest.substr(1);
        if (!rest.empty() && portText.empty())
            return refused(text, "the port is missing after ':'");
    } else {
        // The first colon splits, so an IPv6 address needs its brackets: "fe80::1" would give the
        // host "fe80" and the port text ":1", which is refused below.
        const auto colon = text.find(':');
        host = text.substr(0, colon);
        if (colon != std::string::npos) {
            portText = text.substr(colon + 1);
            if (portText.empty())
                return refused(text, "the port is missing after ':'");
        }
        // This has to be asked separately, since all_of is true for an empty host.
        if (host.empty())
            return refused(text, "the host name is empty");
        if (!std::all_of(host.begin(), host.end(), isHostCharacter))
            return refused(text, "a host name holds only letters, digits, '-', '.' and '_'");
    }
    // 0 stands for no port given, and origin() then writes none; a typed ":0" is therefore
    // refused.
    port = 0;
    if (!portText.empty()) {
        const char* end = portText.data() + portText.size();
        // from_chars stops at the first character that is no digit, so "21x" is caught by
        // comparing parsed.ptr with end, and a number too large for an int by parsed.ec.
        const auto parsed = std::from_chars(portText.data(), end, port);
        if (parsed.ec != std::errc() || parsed.ptr != end || port < 1 || port > 65535)
            return refused(text, "the port must be a number from 1 to 65535");
    }
    return {};
}

core::Result<std::vector<std::string>> splitFolder(std::string text)
{
    // One separator goes at each end. Emptiness is asked again for the second, because "/" alone
    // is used up by the first.
    if (!text.empty() && (text.front() == '/' || text.front() == '\\'))
        text.erase(0, 1);
    if (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    if (hasControlCharacter(text))
        return refused(text, "the remote directory holds a control character");
    if (text.find('\\') != std::string::npos)
        return refused(text, "the remote directory separates its parts with '/', not '\\'");
    std::vector<std::string> parts;
    std::size_t begin = 0;
    // "pub//./in" passes through as "pub", "", "." and "in", of which "pub" and "in" are kept. The
    // last part ends at text.size(), so begin moves past it and the loop stops. An empty text
    // gives no parts, which means the login folder.
    while (begin <= text.size() && !text.empty()) {
        const auto slash = std::min(text.find('/', begin), text.size());
        const std::string part = text.substr(begin, slash - begin);
        // Whole parts are compared, so a folder named "a..b" is accepted.
        if (part == "..")
            return refused(text, "the remote directory must not climb with '..'");
        if (!part.empty() && part != ".")
            parts.push_back(part);
        begin = slash + 1;
    }
    return parts;
}

} // namespace

core::Result<UploadTarget> UploadTarget::parse(const std::string& hostText,
                                               const std::string& remoteDirectory)
{
    UploadTarget target;
    std::string rest = hostText;
    if (rest.starts_with("sftp://")) {
        target.m_scheme = Scheme::Sftp;
        rest.erase(0, 7);
    } else if (rest.starts_with("ftp://")) {
        rest.erase(0, 6);
    } else if (rest.find("://") != std::string::npos) {
        return refused(hostText, "only ftp:// and sftp:// are known");
    }
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    if (rest.empty())
        return refused(hostText, "no FTP host is set");
    // Asked before the port is split off, as "user:word@host" would otherwise be reported as a bad
    // port.
    if (rest.find('@') != std::string::npos)
        return refused(hostText, "the host must not hold a user name or password; they have "
                                 "settings of their own");
    if (rest.find('/') != std::string::npos)
        return refused(hostText, "the host must not hold a path; the remote directory has a "
                                 "setting of its own");
    if (const core::Status split = splitHostPort(rest, target.m_host, target.m_port); !split)
        return split.error();
    auto folders = splitFolder(remoteDirectory);
    if (!folders)
        return folders.error();
    target.m_folders = std::move(folders.value());
    return target;
}

std::string UploadTarget::origin() const
{
    std::string text = m_scheme == Scheme::Sftp ? "sftp://" : "ftp://";
    text += m_host;
    if (m_port != 0)
        text += ':' + std::to_string(m_port);
    return text;
}

std::string UploadTarget::urlFor(const std::string& name) const
{
    // "/~/" is libcurl's spelling of the SFTP login folder.
    std::string url = origin() + (m_scheme == Scheme::Sftp ? "/~/" : "/");
    // Parts are escaped one by one so that the '/' between them stays a separator: over SFTP,
    // "pub" and the name "a b#1" end the URL in "/~/pub/a%20b%231".
    for (const std::string& folder : m_folders)
        url += escapePathPart(folder) + '/';
    return url + escapePathPart(name);
}

std::string UploadTarget::sftpPathFor(const std::string& name) const
{
    // Relative to the login folder, like the URL: "/~/" would turn into "//"
    // on a server whose login folder is "/".
    std::string path;
    for (const std::string& folder : m_folders)
        path += folder + '/';
    return path + name;
}

std::string escapePathPart(const std::string& part)
{
    // libcurl allocates the result, so it is copied and given back with curl_free(); null is
    // treated as lack of memory.
    char* escaped = curl_easy_escape(nullptr, part.data(), static_cast<int>(part.size()));
    if (!escaped)
        throw std::bad_alloc();
    std::string text(escaped);
    curl_free(escaped);
    return text;
}

bool hasControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would count as below
        // 0x20 without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

std::string remoteNameProblem(const std::string& name)
{
    if (name.empty())
        return "the name is empty";
    if (hasControlCharacter(name))
        return "the name holds a control character, which would end an FTP command";
    if (name.find('/') != std::string::npos)
        return "the name holds '/'";
    return {};
}

} // namespace quarvel::ftp
