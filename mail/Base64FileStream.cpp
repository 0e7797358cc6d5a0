/*
 * Turns an attachment's bytes into base64 mail text, one block at a time. open opens the file, by
 * the set's own rules when it belongs to the chunk set, and fixes the length that later counts are
 * measured against. read copies out of the encoded block and calls refill once that block is used
 * up; m_bytesEncoded tells how far into the file refill has come, m_handedOut how far into the
 * block read has.
 */
#include "mail/Base64FileStream.h"

#include "core/ChunkReader.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace quarvel::mail {
namespace {

// A multiple of three, so that padding can appear on the file's last line alone: 19 groups of 4
// characters make the 76.
constexpr std::size_t kLineBytes = 57; // 76 characters of base64
constexpr std::size_t kLineCharacters = 76;
// Lines read and encoded at a time: about 78 KiB of text.
constexpr std::size_t kBlockLines = 1024;

core::Result<core::BinaryFile> openAttachment(const MailAttachment& attachment)
{
    if (!attachment.ofTheSet)
        return core::BinaryFile::openForReading(attachment.path);
    core::OpenedChunk opened = core::openSetFile(attachment.path, attachment.length);
    if (!opened.file)
        return opened.error;
    return std::move(*opened.file);
}

} // namespace

core::Result<Base64FileStream> Base64FileStream::open(const MailAttachment& attachment)
{
    auto file = openAttachment(attachment);
    if (!file)
        return file.error();
    auto length = file.value().lengthAtOpen();
    if (!length)
        return length.error();
    return Base64FileStream(std::move(file.value()), length.value());
}

Base64FileStream::Base64FileStream(core::BinaryFile file, std::int64_t length)
    : m_file(std::move(file)), m_length(length)
{}

std::int64_t Base64FileStream::encodedLength(std::int64_t bytes)
{
    if (bytes <= 0)
        return 0;
    constexpr auto lineBytes = static_cast<std::int64_t>(kLineBytes);
    const std::int64_t lines = (bytes + lineBytes - 1) / lineBytes;
    // Four characters for each started group of three bytes, plus a CRLF between lines but not
    // after the last: 58 bytes make 2 lines, 4 * 20 + 2 = 82 characters.
    return 4 * ((bytes + 2) / 3) + 2 * (lines - 1);
}

void Base64FileStream::rewind()
{
    m_file.seek(0);
    m_bytesEncoded = 0;
    m_encoded.clear();
    m_handedOut = 0;
    m_error.clear();
}

bool Base64FileStream::refill()
{
    const std::int64_t left = m_length - m_bytesEncoded;
    const auto want =
        static_cast<std::size_t>(std::min<std::int64_t>(left, kLineBytes * kBlockLines));
    m_raw.resize(want);
    auto got = m_file.read(m_raw);
    if (!got) {
        m_error = got.error().describe();
        return false;
    }
    if (got.value() != want) {
        m_error = m_file.path() + ": the file became shorter while it was being mailed";
        return false;
    }
    m_encoded.clear();
    m_handedOut = 0;
    std::array<char, kLineCharacters + 1> line{};
    for (std::size_t at = 0; at < want; at += kLineBytes) {
        const std::size_t bytes = std::min(kLineBytes, want - at);
        // The CRLF goes before a line, not after it, and is left out for the file's first line
        // alone, so blocks join up and the total agrees with encodedLength.
        if (m_bytesEncoded + static_cast<std::int64_t>(at) > 0)
            m_encoded.insert(m_encoded.end(), {'\r', '\n'});
        sodium_bin2base64(line.data(), line.size(),
                          reinterpret_cast<const unsigned char*>(m_raw.data() + at), bytes,
                          sodium_base64_VARIANT_ORIGINAL);
        m_encoded.insert(m_encoded.end(), line.data(), line.data() + std::strlen(line.data()));
    }
    m_bytesEncoded += static_cast<std::int64_t>(want);
    return true;
}

std::optional<std::size_t> Base64FileStream::read(char* buffer, std::size_t size)
{
    // An empty file ends here at once, as 0 == 0, without a refill.
    if (m_handedOut == m_encoded.size()) {
        if (m_bytesEncoded == m_length)
            return 0;
        if (!refill())
            return std::nullopt;
    }
    const std::size_t count = std::min(size, m_encoded.size() - m_handedOut);
    std::memcpy(buffer, m_encoded.data() + m_handedOut, count);
    m_handedOut += count;
    return count;
}

} // namespace quarvel::mail
