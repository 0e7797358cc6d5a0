#pragma once

#include "core/SlicePlan.h"
#include "mail/ChunkMailer.h"

#include <memory>
#include <optional>

namespace quarvel::ui {

class RunWindow;
class SliceMailStage;

// Readies the mail stage of a confirmed slice before anything is written,
// so that a run that cannot mail deletes nothing: the session signed on,
// the recipient resolved, the run's own connection open, and the size limit
// it announced compared with the run's largest messages. The stage (null
// when the settings mail nothing), or nothing when the run ends here; every
// refusal has been shown.
std::optional<std::unique_ptr<SliceMailStage>> prepareSliceMailing(RunWindow& window,
                                                                   const core::SlicePlan& plan);

} // namespace quarvel::ui
