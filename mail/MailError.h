#pragma once

#include <string>

namespace quarvel::mail {

// The mail system's numbered errors. The program tells two apart: the user
// cancelled, and the logon was refused. Every other failure is shown with
// its number and description.
inline constexpr int kMailCancelled = 32001;
inline constexpr int kMailFailure = 32002;
inline constexpr int kMailLogonFailed = 32003;

struct MailError
{
    int number = kMailFailure;
    // Says what failed; never holds a password.
    std::string description;
};

} // namespace quarvel::mail
