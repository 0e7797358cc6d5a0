#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace quarvel::settings {
class SettingsStore;
}

namespace quarvel::ui {

// "Recovery chunks: none / 5 % / 10 % / 20 %": how many recovery chunks a
// slice run writes after the chunks (RecoveryPercent), loaded and saved with
// the options dialog.
class RecoveryChoiceBox : public QWidget
{
    Q_OBJECT

public:
    RecoveryChoiceBox(settings::SettingsStore& settings, QWidget* parent);

    void load();
    void save();

    QLabel* lblRecovery;
    QComboBox* cboRecovery;

private:
    settings::SettingsStore& m_settings;
};

} // namespace quarvel::ui
