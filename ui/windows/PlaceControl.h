#pragma once

#include <QLatin1String>
#include <QRect>

namespace quarvel::ui {

// Names a new control after the handle the code knows it by and puts it in
// its place; gives it back for the window's member.
template <typename Control> Control* placeControl(Control* control, const char* name, QRect place)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(place);
    return control;
}

} // namespace quarvel::ui
