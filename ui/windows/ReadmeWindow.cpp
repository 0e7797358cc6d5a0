#include "ui/windows/ReadmeWindow.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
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
    // Eighty columns beside the scroll bar, so that no line of it wraps.
    const int margins = 2 * (Text1->frameWidth() + int(Text1->document()->documentMargin()));
    resize(Text1->fontMetrics().horizontalAdvance(QString(80, QLatin1Char('x'))) + margins +
               Text1->verticalScrollBar()->sizeHint().width(),
           Text1->fontMetrics().lineSpacing() * 30);
    placeOnScreenOf(parent);
}

namespace {

// What a window manager adds around a window: title bar and borders.
constexpr int kFrameRoom = 48;

} // namespace

void ReadmeWindow::placeOnScreenOf(const QWidget* parent)
{
    const QWidget* mainWindow = parent;
    while (mainWindow != nullptr && mainWindow->parentWidget() != nullptr)
        mainWindow = mainWindow->parentWidget();
    const QScreen* screen =
        mainWindow != nullptr ? mainWindow->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry().adjusted(0, 0, -kFrameRoom, -kFrameRoom);
    // A window taller than the screen would hide its title bar and its
    // first lines; the text scrolls instead.
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
    move(room.x() + (room.width() - width()) / 2, room.y() + (room.height() - height()) / 2);
}

} // namespace quarvel::ui
