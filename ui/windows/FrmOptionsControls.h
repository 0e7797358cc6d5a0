#pragma once

#include "ui/windows/Fonts.h"
#include "ui/windows/PlaceControl.h"
#include "ui/windows/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace quarvel::ui {

// The options dialog's pages give their places in the tab control's
// coordinates, tab row included; a page starts below that row.
class PagePlaces
{
public:
    explicit PagePlaces(QPoint pageOrigin) : m_origin(pageOrigin) {}
    QRect operator()(int left, int top, int width, int height) const
    {
        return twipsRect(left, top, width, height).translated(-m_origin);
    }

private:
    QPoint m_origin;
};

// Labels, check boxes and option buttons of the dialog share one font.
template <typename Control>
Control* captionControl(Control* control, const char* name, const QString& tooltip, QRect place)
{
    placeControl(control, name, place);
    control->setFont(captionFont());
    control->setToolTip(tooltip);
    return control;
}

inline QLabel* captionLabel(QWidget* page, const char* name, const QString& caption, QRect place)
{
    return captionControl(new QLabel(caption, page), name, QString(), place);
}

inline QCheckBox* captionCheckBox(QWidget* page, const char* name, const QString& caption,
                                  const QString& tooltip, QRect place)
{
    return captionControl(new QCheckBox(caption, page), name, tooltip, place);
}

inline QLineEdit* textBox(QWidget* page, const char* name, const QString& tooltip, QRect place,
                          const QFont& font)
{
    auto* box = placeControl(new QLineEdit(page), name, place);
    box->setFont(font);
    box->setToolTip(tooltip);
    return box;
}

// A check box's state as the store holds it (0 clear, 1 ticked, 2 grey)
// and as Qt numbers it (grey is 1 there).
inline Qt::CheckState checkStateFromStored(int state)
{
    return state == 2 ? Qt::PartiallyChecked : state == 1 ? Qt::Checked : Qt::Unchecked;
}

inline int storedState(const QCheckBox* box)
{
    const Qt::CheckState state = box->checkState();
    return state == Qt::PartiallyChecked ? 2 : state == Qt::Checked ? 1 : 0;
}

// A state read from the store, as loading sets it: only a stored 2 makes
// the box show the grey state.
inline void setStoredState(QCheckBox* box, int state)
{
    if (state == 2)
        box->setTristate(true);
    box->setCheckState(checkStateFromStored(state));
}

inline QFont arialFont(double points)
{
    return namedFont(QStringLiteral("Arial"), points, false);
}

} // namespace quarvel::ui
