#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace quarvel::ui {

class DirectoryList;
class Form1;

// The working-directory chooser: a volume list and a directory list. Ok puts
// the highlighted directory into the main window and the store; Cancel (or
// Escape) changes nothing; New folder makes a folder in the highlighted one.
// It keeps nothing between openings.
class FrmBrowse : public QDialog
{
    Q_OBJECT

public:
    explicit FrmBrowse(Form1& form);

    QComboBox* Drive1;
    DirectoryList* Dir1;
    QPushButton* BtnNewFolder;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

private:
    void createControls();
    void fitTitle();
    void Form_Load();
    void Drive1_Change();
    void BtnNewFolder_Click();
    void BtnOk_Click();
    // The entry of the volume that holds path (the longest matching root).
    int volumeIndexOf(const QString& path) const;

    Form1& m_form;
};

} // namespace quarvel::ui
