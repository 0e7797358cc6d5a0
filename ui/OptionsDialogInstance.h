#pragma once

#include <QPointer>

namespace quarvel::ui {

class Form1;
class frmOptions;

// The one options dialog of the run: it exists from its first use until Ok,
// Cancel or its close box ends it, and the next use creates it again, so
// each new one loads afresh (from the main window and the store).
class OptionsDialogInstance
{
public:
    explicit OptionsDialogInstance(Form1& owner) : m_owner(owner) {}

    // The dialog, created hidden (its load runs) when there is none.
    frmOptions& get();

private:
    Form1& m_owner;
    QPointer<frmOptions> m_dialog;
};

} // namespace quarvel::ui
