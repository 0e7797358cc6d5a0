/*
 * Puts a caption and a still empty drop-down list in a row on owner, which as their Qt parent also
 * deletes them.
 */
#include "ui/windows/ChoiceRow.h"

#include "ui/windows/Fonts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace quarvel::ui {

ChoiceRow addChoiceRow(QWidget& owner, const char* captionName, const QString& captionText,
                       const char* listName, const QString& toolTip)
{
    auto* caption = new QLabel(captionText, &owner);
    caption->setObjectName(QLatin1String(captionName));
    caption->setFont(captionFont());
    auto* list = new QComboBox(&owner);
    list->setObjectName(QLatin1String(listName));
    list->setToolTip(toolTip);
    // Installed on owner itself, so owner must not have a layout yet.
    auto* row = new QHBoxLayout(&owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(caption);
    row->addWidget(list, 1);
    return {caption, list};
}

} // namespace quarvel::ui
