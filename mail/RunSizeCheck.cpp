#include "mail/RunSizeCheck.h"

#include "core/DescriptorExtension.h"
#include "core/FileOps.h"
#include "mail/ChunkMailTexts.h"
#include "mail/MessageSize.h"
#include "mail/RebuildKit.h"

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
    check.largestSlice = largestAttachmentWithin(limit, fromAddress, chunkMessage);
    check.chunksFit = sliceSize <= check.largestSlice;

    RebuildKit kit = rebuildKit(request.programDir, request.workDir, request.kit);
    std::vector<std::int64_t> lengths;
    for (const MailAttachment& attachment : kit.attachments) {
        const auto length = core::fileLength(attachment.path);
        lengths.push_back(attachment.name == core::kDescriptorName
                              ? core::descriptorLength(chunkCount, recovery)
                          : length ? length.value()
                                   : 0);
    }
    const MailMessage kitMessage = additionalFilesMessage(
        request.to, request.sourceName, request.mode == MailMode::Immediately, std::move(kit));
    check.kitMessageBytes = messageSizeBound(fromAddress, kitMessage, lengths);
    check.kitFits = check.kitMessageBytes <= limit;
    return check;
}

} // namespace quarvel::mail
