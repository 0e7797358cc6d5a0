#pragma once

#include <optional>
#include <string>

namespace quarvel::ui {

// The server named by the text of the FTP host box: a bare name or address,
// "host:port", "ftp://host[:port]" or "sftp://host[:port]". IPv6 addresses
// come in brackets ("[::1]:2121"). Plain C++, so that the upload can use it.
struct FtpHost
{
    enum class Protocol
    {
        Ftp,
        Sftp
    };

    Protocol protocol = Protocol::Ftp;
    // The name or address as a URL wants it (IPv6 keeps its brackets).
    std::string host;
    // 21 for FTP and 22 for SFTP when the text names none.
    int port = 21;

    // The URL of the server's root, "ftp://host:port/".
    std::string url() const;
};

// Nothing when the text names no server: empty, a blank or a character that
// a host name cannot hold inside it, a path after the host, an unknown
// scheme, or a port outside 1 to 65535. Blanks around the text are ignored.
std::optional<FtpHost> parseFtpHost(const std::string& text);

} // namespace quarvel::ui
