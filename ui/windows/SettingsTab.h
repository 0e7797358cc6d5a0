#pragma once

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace quarvel::ui {

class ColourBox;
class KitChoiceBox;
class RecoveryChoiceBox;
class SkinnableWindow;

// The options dialog's "Settings" page: the working copy of the main
// window's appearance (background picture, stretch, label and button
// colours). Nothing here reaches the main window or the store before
// applyToMainWindow.
class SettingsTab : public QWidget
{
    Q_OBJECT

public:
    // pageOrigin: where the page lies inside the tab control, whose
    // coordinates the control places are given in.
    SettingsTab(SkinnableWindow& window, QPoint pageOrigin, QWidget* parent = nullptr);

    // Takes the main window's applied appearance as the working copy.
    void takeFromMainWindow();
    // Shows the working copy on the main window and stores it.
    void applyToMainWindow();
    // No picture, black text, button-face buttons; "Resize" stays as it is.
    void Reset();

    QFrame* Shape2;
    QLabel* Image1;
    QCheckBox* chkFitSkin;
    QPushButton* btnSkin;
    QFrame* Shape1;
    ColourBox* Picture2;
    QPushButton* btnFontColour;
    ColourBox* Picture1;
    QPushButton* btnButtonTextColour;
    KitChoiceBox* kitChoice;
    RecoveryChoiceBox* recoveryChoice;

private:
    void createControls(QPoint pageOrigin);
    void btnSkin_Click();
    void chooseColourFor(ColourBox& box);
    void storeSkin();

    SkinnableWindow& m_window;
    // Set by Reset, so that the next Apply or Ok stores "no picture" rather
    // than the picture picked earlier in the run; a new pick clears it.
    bool m_skinCleared = false;
};

} // namespace quarvel::ui
