#pragma once

#include "core/Error.h"

namespace quarvel::mail {

// The mail system's numbered errors, as the windows show them. The program
// tells two apart: the user cancelled, and the logon was refused. Every
// other failure is shown with its number and description.
inline constexpr int kMailCancelled = 32001;
inline constexpr int kMailFailure = 32002;
inline constexpr int kMailLogonFailed = 32003;

// The number of a mail failure, from its kind.
inline int mailErrorNumber(const core::Error& error)
{
    switch (error.kind) {
    case core::ErrorKind::Cancelled:
        return kMailCancelled;
    case core::ErrorKind::LogonRefused:
        return kMailLogonFailed;
    default:
        return kMailFailure;
    }
}

} // namespace quarvel::mail
