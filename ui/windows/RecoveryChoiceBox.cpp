#include "ui/windows/RecoveryChoiceBox.h"

#include "settings/SettingsStore.h"
#include "ui/windows/ChoiceRow.h"

#include <QComboBox>

namespace quarvel::ui {

RecoveryChoiceBox::RecoveryChoiceBox(settings::SettingsStore& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    const ChoiceRow row = addChoiceRow(
        *this, "lblRecovery", QStringLiteral("Recovery chunks:"), "cboRecovery",
        QStringLiteral("Extra chunks from which the recipient rebuilds chunks that were lost or "
                       "damaged on the way, as many as there are recovery chunks"));
    lblRecovery = row.caption;
    cboRecovery = row.list;
    for (const int percent : settings::key::kRecoveryPercents)
        cboRecovery->addItem(
            percent == 0 ? QStringLiteral("none") : QStringLiteral("%1 %").arg(percent), percent);
}

// A stored value that is not one of the choices shows "none", as a slice
// run then reads it; saving stores it.
void RecoveryChoiceBox::load()
{
    const int percent = m_settings.read(settings::key::kRecoveryPercent).value;
    cboRecovery->setCurrentIndex(cboRecovery->findData(percent));
}

void RecoveryChoiceBox::save()
{
    m_settings.write(settings::key::kRecoveryPercent, cboRecovery->currentData().toInt());
}

} // namespace quarvel::ui
