/*
 * Tells before a run whether its messages fit the server's size limit. checkRunSize() builds a
 * sample chunk message, a recovery one if the run has any, and the additional-files message, and
 * sizes them by upper bounds without sending anything. runSizeRefusal() feeds it the plan's
 * numbers and returns the check only when something does not fit.
 */
#include "mail/RunSizeCheck.h"

#include "core/ChunkSet.h"
#include "core/DescriptorExtension.h"
#include "core/FileOps.h"
#include "mail/ChunkMailTexts.h"
#include "mail/MessageSize.h"
#include "mail/RebuildKit.h"

#include <algorithm>

namespace quarvel::mail {

RunSizeCheck checkRunSize(std::int64_t limit, const std::string& fromAddress,
                          const ChunkMailRequest& request, std::int64_t sliceSize,
                          std::int64_t chunkCount,
                          const std::optional<core::RecoveryLayout>& recovery)
{
    RunSizeCheck check;
    check.limit = limit;
    // The last chunk's subject has the most digits.
    const MailMessage chunkMessage{request.to,
                                   chunkSubject(request.sourceName, chunkCount, chunkCount),
                                   chunkText(request.additionalMessage),
                                   {{"", chunkAttachmentName(chunkCount)}}};
    // The search uses the attachment's name and never its path, so no chunk has to exist yet.
    check.largestSlice = largestAttachmentWithin(limit, fromAddress, chunkMessage);
    if (const std::int64_t count = request.recoveryCount; count > 0) {
        const std::string name = core::recoveryName(static_cast<int>(count));
        const MailMessage recoveryMessage{request.to,
                                          recoverySubject(request.sourceName, count, count),
                                          chunkText(request.additionalMessage),
                                          {{"", name}}};
        // One slice size serves both kinds of message, so the tighter one decides: 700 and 690
        // give 690.
        check.largestSlice = std::min(check.largestSlice,
                                      largestAttachmentWithin(limit, fromAddress, recoveryMessage));
    }
    // With largestSlice at -1 no slice size fits, not even 0.
    check.chunksFit = sliceSize <= check.largestSlice;

    RebuildKit kit = rebuildKit(request.programDir, request.workDir, request.kit);
    std::vector<std::int64_t> lengths;
    for (const MailAttachment& attachment : kit.attachments) {
        const auto length = core::fileLength(attachment.path);
        // One length for each attachment, in the same order, as messageSizeBound() pairs them by
        // index. The descriptor's is calculated, so its file need not be written yet; a length
        // that cannot be read counts as 0.
        lengths.push_back(attachment.name == core::kDescriptorName
                              ? core::descriptorLength(chunkCount, recovery)
                          : length ? length.value()
                                   : 0);
    }
    const MailMessage kitMessage = additionalFilesMessage(
        request.to, request.sourceName, request.mode == MailMode::Immediately,
        request.recoveryCount > 0, std::move(kit));
    check.kitMessageBytes = messageSizeBound(fromAddress, kitMessage, lengths);
    check.kitFits = check.kitMessageBytes <= limit;
    return check;
}

// No value means that nothing stands in the way, either because no limit is known or because
// everything fits.
std::optional<RunSizeCheck> runSizeRefusal(std::optional<std::int64_t> limit,
                                           const std::string& fromAddress,
                                           const ChunkMailRequest& request,
                                           const core::SlicePlan& plan)
{
    if (!limit)
        return std::nullopt;
    RunSizeCheck check =
        checkRunSize(*limit, fromAddress, request, plan.sliceSize, plan.chunkCount, plan.recovery);
    if (check.chunksFit && check.kitFits)
        return std::nullopt;
    return check;
}

} // namespace quarvel::mail
