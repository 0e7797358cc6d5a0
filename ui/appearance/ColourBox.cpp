/*
 * Paints a swatch from a colour number. The number is turned into a colour at each paint, so a
 * desktop colour follows the palette of that moment.
 */
#include "ui/appearance/ColourBox.h"

#include "ui/appearance/ColourNumber.h"

#include <QPainter>

namespace quarvel::ui {

ColourBox::ColourBox(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void ColourBox::setColourNumber(std::int32_t number)
{
    m_number = number;
    update();
}

void ColourBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // contentsRect leaves out the frame, which the base class draws afterwards.
    painter.fillRect(contentsRect(), colourFromNumber(m_number));
    // Qt allows one active painter on a widget, so this one ends before QFrame starts its own.
    painter.end();
    QFrame::paintEvent(event);
}

} // namespace quarvel::ui
