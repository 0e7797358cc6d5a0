/*
 * Paints an outlined circle and schedules a repaint whenever its fill is switched.
 */
#include "ui/upload/CircleShape.h"

#include <QPainter>

namespace quarvel::ui {

CircleShape::CircleShape(QColor fill, QWidget* parent) : QWidget(parent), m_fill(fill) {}

void CircleShape::setFillSolid(bool solid)
{
    m_solid = solid;
    update();
}

void CircleShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m_solid ? QBrush(m_fill) : QBrush(Qt::NoBrush));
    // Half a pixel inwards on each side keeps the border within the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace quarvel::ui
