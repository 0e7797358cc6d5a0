#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::transfer {

// One form of the login's secrets, as a reader masks it.
struct MaskedSecret
{
    std::string text;
    // Masked only between characters that are neither letters nor digits:
    // inside a word the mask of a short secret would spell it out
    // ("F***iled" for the password "a").
    bool fieldOnly = false;
};

// What a server says is shown to the user (standard error, a window's
// message), so it is read as hostile data: control characters are taken out
// (C0, DEL, C1 as raw bytes or as U+0080-U+009F, and the bidirectional
// controls), every line is capped, and the login's secrets are masked in
// every form a server could echo: the password itself, the base64 of AUTH
// PLAIN ("\0user\0password") and of AUTH LOGIN (the user, the password).
// A form shorter than four characters is masked only where it stands as a
// field of its own.
class ServerReplyReader
{
public:
    // Longest line kept, in bytes.
    static constexpr std::size_t kLongestLine = 300;

    ServerReplyReader() = default;
    ServerReplyReader(const std::string& user, const std::string& password);

    // Cleans each line of received (what libcurl passed as
    // CURLINFO_HEADER_IN) and returns the lines that keep any text. The
    // last of them becomes lastLine(), unless it is a goodbye (221), which
    // says nothing about a failure before it.
    std::vector<std::string> read(std::string_view received);
    const std::string& lastLine() const { return m_lastLine; }
    void forgetLastLine() { m_lastLine.clear(); }

    // One text from or about the peer, cleaned and capped like a line.
    std::string clean(std::string_view text) const;

private:
    std::vector<MaskedSecret> m_secrets; // longest first
    std::string m_lastLine;
};

} // namespace quarvel::transfer
