/*
 * Asks whether to cancel. The version for a run window first looks for a Yes already given in this
 * run and puts up the box only when there is none.
 */
#include "ui/commands/CancelQuestion.h"

#include "ui/AppContext.h"
#include "ui/commands/RunWindow.h"
#include "ui/desktop/UiServices.h"

namespace quarvel::ui {

bool askCancelQuestion(UiServices& services, QWidget* parent)
{
    return services.showMessage(parent, QStringLiteral("Are you sure that you want to cancel ?"),
                                QStringLiteral("Cancel"), MessageIcon::Question,
                                MessageButtons::YesNo) == MessageAnswer::Yes;
}

bool askToCancel(RunWindow& window)
{
    return window.cancelConfirmed() ||
           askCancelQuestion(window.context().services, window.dialogParent());
}

} // namespace quarvel::ui
