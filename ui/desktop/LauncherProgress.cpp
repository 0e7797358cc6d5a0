/*
 * Turns a run's progress into a fraction for UiServices, with m_shownPercent deciding whether a
 * call is sent.
 */
#include "ui/desktop/LauncherProgress.h"

#include "ui/desktop/UiServices.h"

#include <algorithm>

namespace quarvel::ui {

void LauncherProgress::show(std::int64_t maximum, std::int64_t value)
{
    // Raised to 1 first: clamp needs an upper bound not below 0, and the division needs a divisor
    // other than 0.
    maximum = std::max<std::int64_t>(maximum, 1);
    value = std::clamp<std::int64_t>(value, 0, maximum);
    const double fraction = static_cast<double>(value) / static_cast<double>(maximum);
    const int percent = static_cast<int>(fraction * 100);
    if (percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    m_services.showLauncherProgress(fraction);
}

void LauncherProgress::hide()
{
    if (m_shownPercent < 0)
        return;
    m_shownPercent = -1;
    m_services.showLauncherProgress(std::nullopt);
}

} // namespace quarvel::ui
