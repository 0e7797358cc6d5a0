#include "windows/ReadmeWindow.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quarvel::ui {

ReadmeWindow::ReadmeWindow(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ReadmeWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    // The read-me is laid out in columns of a fixed-width font.
    Text1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Text1->setPlainText(text);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text1);
    const int columns = Text1->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 82;
    resize(columns, Text1->fontMetrics().lineSpacing() * 30);
}

} // namespace quarvel::ui
