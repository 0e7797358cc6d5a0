#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace quarvel::ui {

// The read-me in a plain window of its own, for a desktop that has no text
// viewer to open it in, wholly on the screen of the main window that parent
// belongs to. Deletes itself when closed.
class ReadmeWindow : public QWidget
{
    Q_OBJECT

public:
    ReadmeWindow(const QString& title, const QString& text, QWidget* parent);

    QPlainTextEdit* Text1;

private:
    void placeOnScreenOf(const QWidget* parent);
};

} // namespace quarvel::ui
