/*
 * Mails a sliced file while it is being produced: the chunks one by one, then the recovery chunks,
 * then the rebuild kit. Each step builds a message, settles whether the user sees it first and
 * passes it to deliver, which does the showing, sending and retrying through the host. The caller
 * reports each chunk through chunkWritten and afterwards calls setWritten or its two parts.
 */
#include "mail/ChunkMailer.h"

#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "mail/ChunkMailTexts.h"
#include "mail/RebuildKit.h"

namespace quarvel::mail {

MailMode mailMode(const std::string& sliceToEmail, const std::string& emailImmediately,
                  bool showAllEmails)
{
    if (sliceToEmail != "1")
        return MailMode::Off;
    // showAllEmails counts only when emailImmediately is not "1": "1", "1", true gives
    // Immediately, and "1", "0", false gives FirstAndLast.
    if (emailImmediately == "1")
        return MailMode::Immediately;
    return showAllEmails ? MailMode::ShowAll : MailMode::FirstAndLast;
}

ChunkMailer::ChunkMailer(ChunkMailRequest request, ChunkMailHost& host)
    : m_request(std::move(request)), m_host(host)
{}

core::Status ChunkMailer::chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                                       std::int64_t chunkCount)
{
    if (m_request.mode == MailMode::Off)
        return {};
    const bool show = m_request.mode == MailMode::ShowAll ||
                      (m_request.mode == MailMode::FirstAndLast && m_firstMessage);
    // Of 12 chunks, 1 to 11 must have the slice size and 12 the last chunk's length; the
    // attachment carries that figure to the opening of the file.
    const std::int64_t length =
        chunk < chunkCount ? m_request.sliceSize : m_request.lastChunkLength;
    MailMessage message{m_request.to,
                        chunkSubject(m_request.sourceName, chunk, chunkCount),
                        chunkText(m_request.additionalMessage),
                        {{chunkPath, chunkAttachmentName(chunk), true, length}}};
    auto delivered =
        deliver(std::move(message), show,
                "chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount));
    // Cleared only after a shown message went out: if chunk 1 is closed unsent or fails, the next
    // call in FirstAndLast mode is shown too.
    if (delivered && show)
        m_firstMessage = false;
    return delivered;
}

core::Status ChunkMailer::setWritten()
{
    // A failed or cancelled recovery mail ends the stage here, and the kit is not mailed.
    if (auto recovery = mailRecoveryChunks(); !recovery)
        return recovery;
    return mailKit();
}

// Shown only where every message is.
core::Status ChunkMailer::mailRecoveryChunks()
{
    if (m_request.mode == MailMode::Off)
        return {};
    const std::int64_t count = m_request.recoveryCount;
    for (std::int64_t recovery = 1; recovery <= count; ++recovery) {
        const std::string name = core::recoveryName(static_cast<int>(recovery));
        MailMessage message{
            m_request.to,
            recoverySubject(m_request.sourceName, recovery, count),
            chunkText(m_request.additionalMessage),
            {{core::joinPath(m_request.workDir, name), name, true, m_request.sliceSize}}};
        if (auto delivered = deliver(std::move(message), m_request.mode == MailMode::ShowAll,
                                     "recovery chunk " + std::to_string(recovery) + " of " +
                                         std::to_string(count));
            !delivered)
            return delivered;
    }
    return {};
}

core::Status ChunkMailer::mailKit()
{
    if (m_request.mode == MailMode::Off)
        return {};
    const bool immediately = m_request.mode == MailMode::Immediately;
    RebuildKit kit = rebuildKit(m_request.programDir, m_request.workDir, m_request.kit);
    // A missing program is reported but does not stop the additional-files message.
    if (!kit.programFound)
        m_host.missingAttachment(missingAttachmentText(m_request.kit));
    return deliver(additionalFilesMessage(m_request.to, m_request.sourceName, immediately,
                                          m_request.recoveryCount > 0, std::move(kit)),
                   !immediately, "the additional files");
}

core::Status ChunkMailer::deliver(MailMessage message, bool show, const std::string& what)
{
    if (show) {
        auto edited = m_host.compose(message);
        if (!edited)
            return core::Error::cancelled("The message with " + what +
                                          " was closed without being sent.");
        // Replaced once, before the first try, so a retry sends the user's edited message without
        // asking again.
        message = std::move(*edited);
    }
    core::Status sent = m_host.send(message, false);
    while (!sent) {
        // A fresh copy of each failure, so the prefix does not pile up over several tries.
        // Cancelling ends the loop without asking the host; otherwise the host alone decides how
        // often to try.
        core::Error error = sent.error();
        error.reason = "Mailing " + what + " failed: " + error.reason;
        if (error.kind == core::ErrorKind::Cancelled || !m_host.retryAfterFailure(error))
            return error;
        // The old connection may be the fault: a new one.
        sent = m_host.send(message, true);
    }
    return sent;
}

} // namespace quarvel::mail
