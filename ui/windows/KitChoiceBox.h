#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace quarvel::settings {
class SettingsStore;
}

namespace quarvel::ui {

// "Rebuild kit for: Windows / Linux / both": which rebuild programs a slice
// run copies beside the set and mails (KitPrograms), loaded and saved with
// the options dialog.
class KitChoiceBox : public QWidget
{
    Q_OBJECT

public:
    KitChoiceBox(settings::SettingsStore& settings, QWidget* parent);

    void load();
    void save();

    QLabel* lblKitPrograms;
    QComboBox* cboKitPrograms;

private:
    settings::SettingsStore& m_settings;
};

} // namespace quarvel::ui
