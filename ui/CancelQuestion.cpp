/*
 * Puts a Yes/No question to the user through the window's UiServices; any answer other than Yes
 * counts as carrying on.
 */
#include "CancelQuestion.h"

#include "Form1.h"
#include "UiServices.h"

namespace quarvel::ui {

bool askToCancel(Form1& form)
{
    return form.context().services.showMessage(
               &form, QStringLiteral("Are you sure that you want to cancel ?"),
               QStringLiteral("Cancel"), MessageIcon::Question,
               MessageButtons::YesNo) == MessageAnswer::Yes;
}

} // namespace quarvel::ui
