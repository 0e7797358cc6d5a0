#pragma once

#include <cstdint>

namespace quarvel::ui {

class UiServices;

// A run's progress on the desktop's launcher entry, sent only when the
// whole percent changes: a set of 30,000 chunks makes 100 updates, not
// 30,000.
class LauncherProgress
{
public:
    explicit LauncherProgress(UiServices& services) : m_services(services) {}

    void show(std::int64_t maximum, std::int64_t value);
    // Takes the progress away, when it shows.
    void hide();

private:
    UiServices& m_services;
    int m_shownPercent = -1; // -1 while nothing shows
};

} // namespace quarvel::ui
