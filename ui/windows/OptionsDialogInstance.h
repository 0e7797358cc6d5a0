#pragma once

#include <QPointer>

class QWidget;

namespace quarvel::ui {

class SkinnableWindow;
class frmOptions;

// The one options dialog of the run: it exists from its first use until Ok,
// Cancel or its close box ends it, and the next use creates it again, so
// each new one loads afresh (from the main window and the store).
class OptionsDialogInstance
{
public:
    OptionsDialogInstance(SkinnableWindow& window, QWidget* owner)
        : m_window(window), m_owner(owner)
    {}

    // The dialog, created hidden (its load runs) when there is none.
    frmOptions& get();

private:
    SkinnableWindow& m_window;
    QWidget* m_owner;
    QPointer<frmOptions> m_dialog;
};

} // namespace quarvel::ui
