/*
 * Walks the text once from left to right, copying the stretches between matches unchanged and
 * putting the generic category's message wherever a number follows the word.
 */
#include "transfer/SystemErrorText.h"

#include <charconv>
#include <system_error>

namespace quarvel::transfer {

std::string withSystemErrorTexts(const std::string& text)
{
    constexpr std::string_view kWord = "errno";
    std::string readable;
    std::size_t at = 0;
    for (;;) {
        const auto found = text.find(kWord, at);
        if (found == std::string::npos)
            break;
        std::size_t digits = found + kWord.size();
        if (digits < text.size() && text[digits] == ':')
            ++digits;
        while (digits < text.size() && text[digits] == ' ')
            ++digits;
        int number = 0;
        const char* end = text.data() + text.size();
        const auto parsed = std::from_chars(text.data() + digits, end, number);
        // No digits, or a number too large for int: the word and its separators are kept, and the
        // search resumes behind them.
        if (parsed.ec != std::errc() || parsed.ptr == text.data() + digits) {
            readable.append(text, at, digits - at);
            at = digits;
            continue;
        }
        // In "recv errno 104" found is 5, digits is 11 and at becomes 14, just past the number.
        readable.append(text, at, found - at);
        readable += std::generic_category().message(number);
        at = static_cast<std::size_t>(parsed.ptr - text.data());
    }
    readable.append(text, at, std::string::npos);
    return readable;
}

} // namespace quarvel::transfer
