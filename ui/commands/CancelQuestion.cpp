#include "ui/commands/CancelQuestion.h"

#include "ui/AppContext.h"
#include "ui/commands/RunWindow.h"
#include "ui/desktop/UiServices.h"

namespace quarvel::ui {

bool askToCancel(RunWindow& window)
{
    if (window.cancelConfirmed())
        return true;
    return window.context().services.showMessage(
               window.dialogParent(), QStringLiteral("Are you sure that you want to cancel ?"),
               QStringLiteral("Cancel"), MessageIcon::Question,
               MessageButtons::YesNo) == MessageAnswer::Yes;
}

} // namespace quarvel::ui
