#pragma once

#include "core/KitChoice.h"
#include "mail/MailError.h"
#include "mail/MailMessage.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::mail {

// Which messages of a run are shown before they are sent.
enum class MailMode
{
    Off,          // nothing is mailed
    Immediately,  // every message sent at once, unseen
    FirstAndLast, // chunk 1 and the additional-files message shown
    ShowAll       // every message shown
};

// The settings as the options dialog stores them: SliceToEmail and
// EmailImmediately as "0"/"1", ShowAllEmails as a Boolean. Anything but
// "1" in SliceToEmail mails nothing.
MailMode mailMode(const std::string& sliceToEmail, const std::string& emailImmediately,
                  bool showAllEmails);

// What the mail stage needs from its surroundings: the window, the command
// line or a test.
class ChunkMailHost
{
public:
    virtual ~ChunkMailHost() = default;
    // Shows message in the compose window and waits; the message as the
    // user sent it, or nothing when the window was closed unsent.
    virtual std::optional<MailMessage> compose(const MailMessage& message) = 0;
    // Sends message and waits for the server; ok when it took it.
    // newConnection: on a connection opened for it, the run's old one
    // closed first.
    virtual core::Status send(const MailMessage& message, bool newConnection) = 0;
    // A message failed (error names it and says why): true sends it again.
    virtual bool retryAfterFailure(const core::Error& error) = 0;
    // No rebuild program of the kit lies beside the program: the "Missing
    // Attachment" box with text.
    virtual void missingAttachment(const std::string& text) = 0;
};

struct ChunkMailRequest
{
    MailMode mode = MailMode::Off;
    std::string to; // a resolved address
    std::string additionalMessage;
    std::string sourceName;
    std::string workDir;
    std::string programDir;
    core::KitChoice kit = core::KitChoice::Both;
    std::int64_t recoveryCount = 0; // recovery1 .. recoveryM in workDir
    // The lengths the set gives its chunks, which the files mailed must
    // have: the slice size (recovery chunks too), and the last chunk's.
    std::int64_t sliceSize = 0;
    std::int64_t lastChunkLength = 0;
};

// The mail stage of one slice run: a message per chunk as soon as it is
// closed, in chunk order, then, once the descriptor is complete, a message
// per recovery chunk and the additional-files message with the rebuild kit.
class ChunkMailer
{
public:
    ChunkMailer(ChunkMailRequest request, ChunkMailHost& host);

    // Mails the chunk at chunkPath. A failure says which chunk.
    core::Status chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                              std::int64_t chunkCount);
    // Mails the recovery chunks, then the additional-files message.
    core::Status setWritten();
    // Each part of setWritten, for a set mailed in parts.
    core::Status mailRecoveryChunks();
    core::Status mailKit();

    const ChunkMailRequest& request() const { return m_request; }

private:
    core::Status deliver(MailMessage message, bool show, const std::string& what);

    ChunkMailRequest m_request;
    ChunkMailHost& m_host;
    bool m_firstMessage = true;
};

} // namespace quarvel::mail
