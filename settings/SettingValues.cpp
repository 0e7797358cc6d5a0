/*
 * Converts between stored text and booleans, numbers, colours and check states. Readers trim the
 * text and return the caller's fallback, or nothing from parseWholeNumber, when it does not fit.
 */
#include "settings/SettingValues.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace quarvel::settings {

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool toBoolean(const QString& text, bool fallback)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers count as well: "-1" is true, "0" is false, and "0.4" rounds to 0 and so is false.
    if (const auto number = parseWholeNumber(trimmed))
        return *number != 0;
    return fallback;
}

// Reads by the user's locale, so grouped text from formatCount is understood. Halves go to the
// even side: 2.5 gives 2 and 3.5 gives 4.
std::optional<std::int64_t> parseWholeNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // Beyond 2^62 a double no longer names one whole number anyway.
    constexpr double limit = 4.6e18;
    if (!ok || !std::isfinite(value) || std::fabs(value) > limit)
        return std::nullopt;
    // The default rounding mode rounds halves to the even neighbour.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::int64_t toNumber(const QString& text, std::int64_t fallback)
{
    return parseWholeNumber(text).value_or(fallback);
}

std::int32_t toColourNumber(const QString& text, std::int32_t fallback)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // Accepts the signed and the unsigned spelling of the same 32 bits: "-2147483633" and
    // "2147483663" both give 0x8000000F.
    if (!ok || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::uint32_t>::max())
        return fallback;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

int toCheckState(const QString& text, int fallback)
{
    bool ok = false;
    const int state = text.trimmed().toInt(&ok);
    return ok && state >= 0 && state <= 2 ? state : fallback;
}

QString formatCount(std::int64_t value)
{
    // Zero becomes empty text, not "0".
    if (value == 0)
        return {};
    // The C locale omits separators by default; the sizes are shown grouped.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(value));
}

} // namespace quarvel::settings
