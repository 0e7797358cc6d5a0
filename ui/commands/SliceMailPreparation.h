#pragma once

#include "core/SlicePlan.h"
#include "mail/ChunkMailer.h"

#include <optional>

namespace quarvel::ui {

class RunWindow;

// Readies the mail stage of a confirmed slice before anything is written,
// so that a run that cannot mail deletes nothing: the session signed on,
// the recipient resolved, and the server's size limit compared with the
// run's largest messages. The request (its mode Off when the settings mail
// nothing), or nothing when the run ends here; every refusal has been shown.
std::optional<mail::ChunkMailRequest> prepareSliceMailing(RunWindow& window,
                                                          const core::SlicePlan& plan);

} // namespace quarvel::ui
