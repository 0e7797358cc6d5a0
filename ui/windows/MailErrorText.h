#pragma once

#include "mail/MailError.h"

#include <QString>

namespace quarvel::ui {

// A mail failure as the windows show it: its description, a blank and its
// number.
inline QString numberedMailError(const core::Error& error)
{
    return QString::fromStdString(error.describe()) + QLatin1Char(' ') +
           QString::number(mail::mailErrorNumber(error));
}

} // namespace quarvel::ui
