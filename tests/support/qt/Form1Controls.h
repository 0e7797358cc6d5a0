/*
 * Looks up the main window's child widgets by object name and offers them as typed pointers. The
 * constructor does all the lookups once, so the struct is a snapshot of the form at that moment,
 * and controls() is a short way to build one inside an expression. The widgets belong to the form,
 * and the pointers must not be used after it is gone.
 */
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

namespace quarvel::test {

// The main window's controls, found by the object names users and settings
// know them by: tests look at the window from outside, as a user would.
struct Form1Controls
{
    explicit Form1Controls(const QWidget& form)
    {
        // Takes the widget class from the pointer it fills, so name and type must both match;
        // otherwise findChild gives null. Searching direct children only keeps a widget of the
        // same name deeper down from being picked.
        const auto find = [&form](auto*& control, const char* name) {
            control = form.findChild<std::remove_reference_t<decltype(*control)>*>(
                QLatin1String(name), Qt::FindDirectChildrenOnly);
        };
        find(btnSelectFile, "btnSelectFile");
        find(btnSetWorkingDirectory, "btnSetWorkingDirectory");
        find(btnSlicefile, "btnSlicefile");
        find(btnSplicefile, "btnSplicefile");
        find(btnOptions, "btnOptions");
        find(btnAbout, "btnAbout");
        find(Label1, "Label1");
        find(Text1, "Text1");
        find(BtnBrowse, "BtnBrowse");
        find(Label2, "Label2");
        find(Text2, "Text2");
        find(Label3, "Label3");
        find(Label4, "Label4");
        find(TxtWorkDirectory, "TxtWorkDirectory");
        find(BtnBrowse2, "BtnBrowse2");
        find(comboSize, "comboSize");
        find(PBTotal, "PBTotal");
        find(PBCurrent, "PBCurrent");
        find(BtnCancel, "BtnCancel");
        find(Label5, "Label5");
        find(XLoopLabel, "XLoopLabel");
        find(Image1, "Image1");
    }

    // The pointers have no initial value, so a new one also needs its find line in the
    // constructor.
    QPushButton* btnSelectFile;
    QPushButton* btnSetWorkingDirectory;
    QPushButton* btnSlicefile;
    QPushButton* btnSplicefile;
    QPushButton* btnOptions;
    QPushButton* btnAbout;
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* BtnBrowse;
    QLabel* Label2;
    QLineEdit* Text2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* TxtWorkDirectory;
    QPushButton* BtnBrowse2;
    QComboBox* comboSize;
    QProgressBar* PBTotal;
    QProgressBar* PBCurrent;
    QPushButton* BtnCancel;
    QLabel* Label5;
    QLabel* XLoopLabel;
    QLabel* Image1;
};

// Repeats the whole lookup at each call, which is cheap enough for tests and never returns
// pointers from an earlier form.
inline Form1Controls controls(const QWidget& form)
{
    return Form1Controls(form);
}

} // namespace quarvel::test
