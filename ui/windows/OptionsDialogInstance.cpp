#include "ui/windows/OptionsDialogInstance.h"

#include "ui/windows/FrmOptions.h"

namespace quarvel::ui {

frmOptions& OptionsDialogInstance::get()
{
    if (m_dialog)
        return *m_dialog;
    auto* dialog = new frmOptions(m_window, m_owner);
    m_dialog = dialog;
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog] {
        // Forgotten at once, deleted once its handlers have returned.
        if (m_dialog == dialog)
            m_dialog.clear();
        dialog->deleteLater();
    });
    return *dialog;
}

} // namespace quarvel::ui
