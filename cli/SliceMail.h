#pragma once

#include "core/SlicePlan.h"
#include "mail/ChunkMailer.h"
#include "mail/MailProfile.h"

#include <optional>
#include <string>

namespace quarvel::cli {

// What a run with --mail-to needs to mail its set.
struct SliceMailing
{
    mail::ChunkMailRequest request;
    mail::MailProfile profile;
};

// Checks the mailing before the run writes anything: the stored mail
// profile (group "Mail"; the password the stored one, or
// QUARVEL_SMTP_PASSWORD when none is stored) signs on, and every message of
// the run fits the size limit the server announced. Nothing, with the reason
// printed, when the run cannot mail its set. recipient is an e-mail address;
// programDir holds the rebuild programs that travel with the set.
std::optional<SliceMailing> prepareSliceMailing(const std::string& recipient,
                                                const core::SlicePlan& plan,
                                                const std::string& programDir);

} // namespace quarvel::cli
