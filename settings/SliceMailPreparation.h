#pragma once

#include "core/SlicePlan.h"
#include "mail/ChunkMailer.h"
#include "settings/SettingsStore.h"

#include <string>

namespace quarvel::settings {

// The one preparation of the window and the command line: the mail stage
// of a confirmed slice as the stored settings describe it. recipient is a
// resolved address.
mail::ChunkMailRequest prepareSliceMail(const SettingsStore& store, mail::MailMode mode,
                                        std::string recipient, const core::SlicePlan& plan,
                                        std::string programDir);

} // namespace quarvel::settings
