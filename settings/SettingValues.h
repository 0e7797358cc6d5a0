#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Conversions between the store's texts and the values their readers want,
// with the locale's rules for numbers. A text that does not convert gives the
// reader's fallback: a hand-edited store never stops the program.
namespace quarvel::settings {

QString booleanText(bool value); // "True" / "False"
// "True"/"False" in any case; a number counts as true when not 0.
bool toBoolean(const QString& text, bool fallback);
// A whole number by the locale's rules: thousands separators accepted, a
// fraction rounded to the nearest whole number (halves to the even one).
std::optional<std::int64_t> parseWholeNumber(const QString& text);
std::int64_t toNumber(const QString& text, std::int64_t fallback);
// A 32-bit colour number, stored as signed decimal (unsigned text accepted).
std::int32_t toColourNumber(const QString& text, std::int32_t fallback);
// A check box's stored state: 0 clear, 1 ticked, 2 grey; anything else,
// blanks around the digit aside, gives the fallback.
int toCheckState(const QString& text, int fallback);
// Digits in groups of three with the locale's separator, no decimals;
// 0 gives the empty text.
QString formatCount(std::int64_t value);

} // namespace quarvel::settings
