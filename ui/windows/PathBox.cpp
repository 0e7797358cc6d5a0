#include "ui/windows/PathBox.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

namespace quarvel::ui {

namespace {

// The gap that QLineEdit keeps between its frame and its text.
constexpr int kTextGap = 2;

} // namespace

PathBox::PathBox(QWidget* parent) : QLineEdit(parent) {}

QRect PathBox::textRoom() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    room = room.marginsRemoved(textMargins()).adjusted(kTextGap, 0, -kTextGap, 0);
    // The buttons of the box's actions lie over its right end.
    for (const QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isVisible() && button->x() > room.center().x())
            room.setRight(std::min(room.right(), button->x() - kTextGap));
    }
    return room;
}

QString PathBox::shownText() const
{
    const QString path = text();
    const int room = textRoom().width();
    const QFontMetrics metrics = fontMetrics();
    if (hasFocus() || metrics.horizontalAdvance(path) <= room)
        return path;
    // The last name stays whole while it leaves room for some of the start.
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
    const QString name = path.mid(std::max<qsizetype>(cut, 0));
    const int headRoom = room - metrics.horizontalAdvance(name);
    if (cut <= 0 || headRoom < metrics.horizontalAdvance(path.left(4) + QChar(0x2026)))
        return metrics.elidedText(path, Qt::ElideMiddle, room);
    return metrics.elidedText(path.left(cut), Qt::ElideRight, headRoom) + name;
}

void PathBox::paintEvent(QPaintEvent* event)
{
    if (hasFocus() || text().isEmpty()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textRoom(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace quarvel::ui
