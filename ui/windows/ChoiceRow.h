#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QWidget;

namespace quarvel::ui {

// A caption and a drop-down list side by side, filling owner: the form of
// the Settings tab's small choices.
struct ChoiceRow
{
    QLabel* caption;
    QComboBox* list;
};

ChoiceRow addChoiceRow(QWidget& owner, const char* captionName, const QString& captionText,
                       const char* listName, const QString& toolTip);

} // namespace quarvel::ui
