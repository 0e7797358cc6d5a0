#pragma once

#include "core/RecoveryLayout.h"
#include "core/SlicePlan.h"
#include "mail/ChunkMailer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::mail {

// How the messages of a run compare with the server's SIZE limit, worked
// out before anything is written.
struct RunSizeCheck
{
    // The server's limit, in bytes of a message.
    std::int64_t limit = 0;
    bool chunksFit = true;
    // The largest slice size whose chunk messages fit; -1 when none does.
    std::int64_t largestSlice = 0;
    bool kitFits = true;
    // At most the bytes of the additional-files message.
    std::int64_t kitMessageBytes = 0;
};

// recovery is the run's recovery chunks, which lengthen slice.dat.
RunSizeCheck checkRunSize(std::int64_t limit, const std::string& fromAddress,
                          const ChunkMailRequest& request, std::int64_t sliceSize,
                          std::int64_t chunkCount,
                          const std::optional<core::RecoveryLayout>& recovery = std::nullopt);

// The check of the run that plan describes against limit, the SIZE the
// run's own connection announced, when one of its messages would exceed
// it: the run must not start. Nothing when the run may go.
std::optional<RunSizeCheck> runSizeRefusal(std::optional<std::int64_t> limit,
                                           const std::string& fromAddress,
                                           const ChunkMailRequest& request,
                                           const core::SlicePlan& plan);

} // namespace quarvel::mail
