#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace quarvel::ui {

class RunWindow;

// Tells the desktop how a run ended when the run took long enough for the
// user to turn to something else and the window is no longer in front.
class LongRunNotice
{
public:
    // The work begins: questions asked before it do not count.
    void start(RunWindow& window);
    // Before the run's closing message; does nothing before start().
    void tell(RunWindow& window, const QString& text) const;

private:
    std::optional<std::chrono::steady_clock::time_point> m_started;
};

} // namespace quarvel::ui
