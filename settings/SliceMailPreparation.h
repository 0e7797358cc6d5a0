#pragma once

#include "core/SlicePlan.h"
#include "mail/ChunkMailer.h"
#include "mail/MailSession.h"
#include "mail/RunSizeCheck.h"
#include "settings/SettingsStore.h"

#include <optional>
#include <string>

namespace quarvel::settings {

// The mail stage of a confirmed slice, made ready before anything is written.
struct SliceMailPreparation
{
    mail::ChunkMailRequest request;
    // Set when a message of the run would exceed the limit the server
    // announced: the run must not start.
    std::optional<mail::RunSizeCheck> sizeRefusal;
};

// The one preparation of the window and the command line: the request as
// the stored settings describe it, checked against the size limit of the
// server that session is signed on to. recipient is a resolved address.
SliceMailPreparation prepareSliceMail(const SettingsStore& store, const mail::MailSession& session,
                                      mail::MailMode mode, std::string recipient,
                                      const core::SlicePlan& plan, std::string programDir);

} // namespace quarvel::settings
