/*
 * Measures a run from start and sends a desktop notice at its end if it lasted at least five
 * seconds and the window is not active.
 */
#include "ui/commands/LongRunNotice.h"

#include "ui/AppContext.h"
#include "ui/commands/RunWindow.h"
#include "ui/desktop/UiServices.h"

#include <QWidget>

namespace quarvel::ui {
namespace {

// Shorter runs end while the user still watches the window.
constexpr std::chrono::seconds kLongRun{5};

} // namespace

void LongRunNotice::start(RunWindow& window)
{
    m_started = window.context().services.now();
}

void LongRunNotice::tell(RunWindow& window, const QString& text) const
{
    UiServices& services = window.context().services;
    // Without a start time nothing is sent. A run of exactly five seconds counts as long.
    if (!m_started || services.now() - *m_started < kLongRun)
        return;
    if (window.dialogParent()->isActiveWindow())
        return;
    services.notifyDesktop(text);
}

} // namespace quarvel::ui
