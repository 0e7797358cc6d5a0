#pragma once

#include <chrono>
#include <string>

namespace quarvel::ftp {

// Bounds of every transfer, so that a silent or stalled server ends the
// command with an error instead of holding the window for ever.
struct Timeouts
{
    std::chrono::seconds connect{30};
    std::chrono::seconds serverResponse{60};
    long lowSpeedBytesPerSecond = 1;
    std::chrono::seconds lowSpeedTime{60};
};

// How an ftp:// connection is protected. Tls is the default: a login never
// goes out in clear unasked; TlsIfOffered falls back to clear text silently.
enum class FtpSecurity
{
    Tls,
    TlsIfOffered,
    None
};

// What an upload needs to know, as the settings hold it; checked by
// UploadTarget::parse and UploadSession::open.
struct UploadSettings
{
    std::string host; // name, host:port, ftp://host[:port] or sftp://host[:port]
    // The "Anonymous" box alone makes a login anonymous: then user and
    // password hold the anonymous name and address (never a stored
    // password), and no TLS is needed as nothing secret is sent. Otherwise a
    // user named "anonymous" is an ordinary user.
    bool anonymous = false;
    std::string user;
    std::string password;
    std::string remoteDirectory; // "pub/in"; empty for the login folder
    FtpSecurity security = FtpSecurity::Tls;
    std::string hostKey; // SFTP: the trusted "SHA256:..." fingerprint, empty when none
    std::string caFile;  // more trusted certificates besides the system's store
    Timeouts timeouts;
};

} // namespace quarvel::ftp
