/*
 * Turns a server's reply line into a byte count and judges that count against the local length. A
 * "213 " reply is parsed here, while a line opening with a blank goes through the MLST reader. An
 * unknown count fails the proof just as a differing one does.
 */
#include "ftp/ArrivalProof.h"

#include "ftp/MlstEntry.h"

#include <charconv>

namespace quarvel::ftp {
namespace {

std::optional<std::int64_t> leadingNumber(std::string_view text)
{
    std::int64_t value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text after the digits is allowed, so "1024 bytes" gives 1024; a negative or overflowing
    // number gives nothing.
    if (parsed.ec != std::errc() || parsed.ptr == text.data() || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::int64_t> statedSize(std::string_view line)
{
    if (line.starts_with("213 "))
        return leadingNumber(line.substr(4));
    // An MLST entry starts with a blank.
    if (!line.starts_with(' '))
        return std::nullopt;
    const auto entry = readMlstEntry(line.substr(1));
    return entry ? sizeFact(*entry) : std::nullopt;
}

core::Status arrivalProven(std::int64_t local, std::optional<std::int64_t> remote)
{
    if (!remote)
        return core::Error::other("the server did not say how many bytes it holds, so the "
                                  "arrival is not proven");
    if (*remote == local)
        return {};
    return core::Error::other("the server holds " + groupedDigits(*remote) + " of " +
                              groupedDigits(local) + " bytes");
}

std::string groupedDigits(std::int64_t n)
{
    const std::string digits = std::to_string(n);
    std::string text;
    // Skipping the sign keeps "-123456" from becoming "-,123,456".
    const std::size_t lead = digits.starts_with('-') ? 1 : 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > lead && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

} // namespace quarvel::ftp
