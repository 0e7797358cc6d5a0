#pragma once

#include "core/Error.h"

#include <string>
#include <vector>

namespace quarvel::ftp {

// Where files go: the scheme, the server and the remote folder, checked once,
// and the URL of each file with every path part escaped (libcurl refuses a
// raw blank, and a raw "#" would silently cut the name).
class UploadTarget
{
public:
    enum class Scheme
    {
        Ftp,
        Sftp
    };

    // Accepts a name or address, host:port, [v6]:port, ftp://... or
    // sftp://..., and a remote folder whose parts are joined by "/" (one
    // leading or trailing "/" or "\" is dropped). Refuses an empty host, a
    // port outside 1 to 65535, credentials or a path inside the host text,
    // and a folder with "..", control characters or backslashes inside.
    static core::Result<UploadTarget> parse(const std::string& hostText,
                                            const std::string& remoteDirectory);

    Scheme scheme() const { return m_scheme; }
    // "ftp://host:port" or "sftp://host:port", without a path.
    std::string origin() const;
    // The URL that receives name (escaped); SFTP paths start in the login
    // folder, like FTP's.
    std::string urlFor(const std::string& name) const;
    // The server's path of name, unescaped and relative to the login
    // folder, for SFTP quote commands.
    std::string sftpPathFor(const std::string& name) const;

private:
    Scheme m_scheme = Scheme::Ftp;
    std::string m_host; // brackets kept around an IPv6 address
    int m_port = 0;     // 0: the scheme's own
    std::vector<std::string> m_folders;
};

// The URL form of one path part: everything but letters, digits and "-._~"
// percent-encoded.
std::string escapePathPart(const std::string& part);

// Whether text holds a C0 control character or DEL, any of which would end
// or bend an FTP command line.
bool hasControlCharacter(const std::string& text);

// Why name cannot travel as a remote file name, or empty when it can: no
// control characters (they would end an FTP command line), no "/".
std::string remoteNameProblem(const std::string& name);

} // namespace quarvel::ftp
