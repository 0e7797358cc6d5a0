/*
 * Supplies the address book icon from the desktop theme, with a picture painted here in four sizes
 * as the fallback.
 */
#include "ui/windows/AddressBookIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quarvel::ui {

namespace {

QPixmap drawnBook(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The coordinates below lie on a 24 by 24 grid: the cover's left edge of 4.5 lands at 9 for
    // size 48 and at 3 for size 16.
    painter.scale(size / 24.0, size / 24.0);
    // Cover and spine.
    painter.setPen(QPen(QColor(0x3b, 0x4a, 0x6b), 1.2));
    painter.setBrush(QColor(0x6f, 0x8f, 0xc9));
    painter.drawRoundedRect(QRectF(4.5, 2.5, 16, 19), 1.5, 1.5);
    painter.setBrush(QColor(0x3b, 0x4a, 0x6b));
    painter.drawRect(QRectF(4.5, 2.5, 3, 19));
    // A person: head and shoulders.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(14, 9), 2.6, 2.6);
    QPainterPath shoulders;
    shoulders.moveTo(9.5, 17.5);
    shoulders.cubicTo(9.5, 12.5, 18.5, 12.5, 18.5, 17.5);
    shoulders.closeSubpath();
    painter.drawPath(shoulders);
    return picture;
}

} // namespace

QIcon addressBookIcon()
{
    QIcon drawn;
    // Painting each size by itself keeps the lines sharper than scaling one bitmap.
    for (const int size : {16, 24, 32, 48})
        drawn.addPixmap(drawnBook(size));
    return QIcon::fromTheme(QStringLiteral("x-office-address-book"), drawn);
}

} // namespace quarvel::ui
