#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace quarvel::ui {

struct AppContext;

// The about box: name and version, how to reach the maker, and the read-me.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(AppContext& context, QWidget* parent = nullptr);

    QFrame* Shape1;
    QLabel* Image1;
    QLabel* Label2;
    QLabel* Label3;
    QFrame* Line1;
    QLabel* Label4;
    QLabel* Label5;
    QPushButton* btnReadMe;

private:
    void createControls();
    void fitFrameToAddresses();
    void btnReadMe_Click();
    // The fallback when the desktop has no text viewer.
    void showReadmeHere(const QString& path);

    AppContext& m_context;
};

} // namespace quarvel::ui
