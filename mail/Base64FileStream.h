#pragma once

#include "core/FileOps.h"
#include "mail/MailMessage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::mail {

// A file read in blocks and handed out base64-encoded (libsodium) in lines
// of 76 characters joined by CRLF, so that an attachment of any size is
// encoded while it is sent and memory stays flat. The length is taken when
// the file is opened: a file that ends early is an error, and bytes added
// later are not sent.
class Base64FileStream
{
public:
    static core::Result<Base64FileStream> open(const MailAttachment& attachment);

    // The number of characters read() hands out in all.
    std::int64_t encodedLength() const { return encodedLength(m_length); }
    static std::int64_t encodedLength(std::int64_t bytes);

    // Fills up to size characters of buffer; 0 at the end. Nothing when the
    // file could not be read; error() then says why.
    std::optional<std::size_t> read(char* buffer, std::size_t size);
    // Starts again at the first byte.
    void rewind();
    const std::string& error() const { return m_error; }

private:
    Base64FileStream(core::BinaryFile file, std::int64_t length);
    bool refill();

    core::BinaryFile m_file;
    std::int64_t m_length;
    std::int64_t m_bytesEncoded = 0;
    std::vector<std::byte> m_raw; // the block being encoded
    std::vector<char> m_encoded;  // encoded, not yet handed out
    std::size_t m_handedOut = 0;  // of m_encoded
    std::string m_error;
};

} // namespace quarvel::mail
