/*
 * Composes one mail as a libcurl MIME transfer and turns its result into an outcome. prepare()
 * must succeed before the worker gets the handle: it opens the attachments, sets envelope and
 * headers, and has buildBody() link each attachment to its stream. While the transfer runs,
 * libcurl pulls the encoded bytes through readPart(), may rewind through seekPart(), and reports
 * to onProgress(), which also carries a cancel request back. finished() then sorts out the cause
 * of a failure. The object must outlive the transfer, as the handle points into its members.
 */
#include "mail/MessageDelivery.h"

#include "mail/AddressBook.h"
#include "mail/HeaderText.h"

#include <cstdio>
#include <ctime>

namespace quarvel::mail {
namespace {

// Fewer, larger writes to the socket; libcurl allows up to 2 MiB.
constexpr long kUploadBufferBytes = 512 * 1024;

// Appends line to list; false when memory ran out.
bool append(curl_slist*& list, const std::string& line)
{
    // curl_slist_append copies the text and, on failure, returns null with the old list intact.
    // Assigning null straight to list would lose the nodes still to be freed.
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (!longer)
        return false;
    list = longer;
    return true;
}

} // namespace

MessageDelivery::MessageDelivery(MailProfile profile, MailMessage message, MailLimits limits,
                                 bool keepConnection)
    : m_profile(std::move(profile)), m_message(std::move(message)), m_limits(limits),
      m_keepConnection(keepConnection)
{}

MessageDelivery::~MessageDelivery()
{
    // The handle goes before the body and the lists it points to.
    if (m_curl)
        curl_easy_cleanup(m_curl);
    // The header lists the parts took over are freed with m_mime. All three calls accept null, so
    // a prepare() that stopped halfway needs no special case.
    curl_mime_free(m_mime);
    curl_slist_free_all(m_headers);
    curl_slist_free_all(m_recipients);
}

core::Status MessageDelivery::prepare()
{
    if (!isMailAddress(m_profile.from))
        return core::Error::other("The sender \"" + m_profile.from +
                                  "\" of the mail profile is no e-mail address.");
    if (!isMailAddress(m_message.to))
        return core::Error::other("The recipient \"" + m_message.to + "\" is no e-mail address.");
    // Opened in the message's order, since buildBody() and finished() pair stream i with
    // m_message.attachments[i].
    for (const MailAttachment& attachment : m_message.attachments) {
        auto stream = Base64FileStream::open(attachment);
        if (!stream)
            return core::Error::other("The attachment " + attachment.name + " cannot be read (" +
                                      stream.error().describe() + ").");
        m_attachments.push_back(std::make_unique<Base64FileStream>(std::move(stream.value())));
    }
    if (auto set = newServerHandle(m_curl, m_profile, m_limits, m_transcript, m_errorBuffer); !set)
        return set;

    const bool enveloped = append(m_recipients, m_message.to);
    const bool headed = append(m_headers, "Date: " + mailDate(std::time(nullptr))) &&
                        append(m_headers, "From: " + m_profile.from) &&
                        append(m_headers, "To: " + m_message.to) &&
                        append(m_headers, "Message-ID: " + newMessageId(m_profile.from)) &&
                        append(m_headers, "Subject: " + encodedHeaderText(m_message.subject));
    if (!enveloped || !headed)
        return core::Error::other("The message could not be composed (out of memory).");

    transfer::CurlOptions options(m_curl);
    // libcurl copies the sender's text but keeps only pointers to the two lists, so those are
    // members that live until the handle is gone.
    options.set(CURLOPT_MAIL_FROM, m_profile.from.c_str());
    options.set(CURLOPT_MAIL_RCPT, m_recipients);
    options.set(CURLOPT_HTTPHEADER, m_headers);
    options.set(CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
    // With progress reports off, the default, libcurl would not call onProgress(), and neither the
    // byte counts nor requestCancel() would work.
    options.set(CURLOPT_NOPROGRESS, 0L);
    options.set(CURLOPT_XFERINFOFUNCTION, &MessageDelivery::onProgress);
    options.set(CURLOPT_XFERINFODATA, this);
    // A connection that closes with this handle says QUIT within its limits
    // and cancel; one that stays open is closed by a later job that has them.
    options.set(CURLOPT_FORBID_REUSE, m_keepConnection ? 0L : 1L);
    if (auto built = buildBody(); !built)
        return built;
    options.set(CURLOPT_MIMEPOST, m_mime);
    if (options.result() != CURLE_OK)
        return core::Error::other(std::string("The message could not be set up (") +
                                  curl_easy_strerror(options.result()) + ").");
    return {};
}

// The text, then every attachment in order. Attachments are fed already
// encoded: libcurl's own base64 encoder costs about four times the CPU.
core::Status MessageDelivery::buildBody()
{
    m_mime = curl_mime_init(m_curl);
    curl_mimepart* text = m_mime ? curl_mime_addpart(m_mime) : nullptr;
    if (!text)
        return core::Error::other("The message could not be composed (out of memory).");
    CURLcode result = curl_mime_data(text, m_message.text.data(), m_message.text.size());
    if (result == CURLE_OK)
        result = curl_mime_type(text, "text/plain; charset=UTF-8");
    if (result == CURLE_OK)
        result = curl_mime_encoder(text, "base64"); // quoted-printable's size is unknown: no SIZE=
    m_partSources.reserve(m_attachments.size());    // libcurl keeps pointers into it
    for (std::size_t i = 0; i < m_attachments.size() && result == CURLE_OK; ++i) {
        Base64FileStream& stream = *m_attachments[i];
        // The capacity reserved above keeps this address valid: growing the vector would move the
        // earlier entries while libcurl still points at them.
        PartSource& source = m_partSources.emplace_back(PartSource{&stream, &m_callbackFailure});
        curl_mimepart* part = curl_mime_addpart(m_mime);
        curl_slist* headers = nullptr;
        if (!part ||
            !append(headers, "Content-Disposition: " +
                                 attachmentDisposition(m_message.attachments[i].name)) ||
            !append(headers, "Content-Transfer-Encoding: base64")) {
            curl_slist_free_all(headers);
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        // The 1 gives the list to the part, which frees it with m_mime; only after a failure does
        // it still belong to this function.
        result = curl_mime_headers(part, headers, 1);
        if (result != CURLE_OK)
            curl_slist_free_all(headers);
        if (result == CURLE_OK)
            result = curl_mime_type(part, "application/octet-stream");
        // The encoded length lets libcurl total the message for SIZE=. No encoder is set, or the
        // data would be encoded twice, and no free callback, as m_partSources owns source.
        if (result == CURLE_OK)
            result = curl_mime_data_cb(part, stream.encodedLength(), &MessageDelivery::readPart,
                                       &MessageDelivery::seekPart, nullptr, &source);
    }
    if (result != CURLE_OK)
        return core::Error::other(std::string("The message could not be composed (") +
                                  curl_easy_strerror(result) + ").");
    return {};
}

// Fills at most size * count bytes; libcurl takes 0 as the end of the part. An exception must not
// pass through libcurl's C code, so it is noted in m_callbackFailure and the transfer aborted. A
// failed read aborts too, and finished() finds its text in the stream's error().
std::size_t MessageDelivery::readPart(char* buffer, std::size_t size, std::size_t count,
                                      void* source) noexcept
{
    const PartSource& part = *static_cast<PartSource*>(source);
    return transfer::guardedCallback(*part.failure, std::size_t{CURL_READFUNC_ABORT}, [&] {
        const auto got = part.stream->read(buffer, size * count);
        return got ? *got : std::size_t{CURL_READFUNC_ABORT};
    });
}

// libcurl rewinds a part when it must send the data again. Only a return to the start is
// supported: offset 0 with SEEK_SET rewinds, offset 100 gets CANTSEEK.
int MessageDelivery::seekPart(void* source, curl_off_t offset, int origin) noexcept
{
    if (offset != 0 || origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    const PartSource& part = *static_cast<PartSource*>(source);
    return transfer::guardedCallback(*part.failure, int{CURL_SEEKFUNC_FAIL}, [&] {
        part.stream->rewind();
        return int{CURL_SEEKFUNC_OK};
    });
}

// Only atomics: nothing here can throw.
int MessageDelivery::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t total,
                                curl_off_t sent) noexcept
{
    auto& delivery = *static_cast<MessageDelivery*>(self);
    delivery.m_bytesToSend = static_cast<std::int64_t>(total);
    delivery.m_bytesSent = static_cast<std::int64_t>(sent);
    // Returning 1 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which finished()
    // reports as cancelled.
    return delivery.m_cancelRequested.load() ? 1 : 0;
}

// On the worker's thread.
void MessageDelivery::finished(CURLcode result)
{
    // The order matters: a failed readPart() also ends in CURLE_ABORTED_BY_CALLBACK, so the
    // specific causes are looked at before that code is taken for a cancel.
    if (m_callbackFailure.happened()) {
        m_outcome = core::Error::other("The message to " + m_message.to + " could not be sent (" +
                                       m_callbackFailure.text() + ").");
        return;
    }
    if (auto read = readingProblem(m_transcript, m_profile); !read) {
        m_outcome = read;
        return;
    }
    for (std::size_t i = 0; i < m_attachments.size(); ++i) {
        if (!m_attachments[i]->error().empty()) {
            m_outcome = core::Error::other("The attachment " + m_message.attachments[i].name +
                                           " could not be read while it was mailed (" +
                                           m_attachments[i]->error() + ").");
            return;
        }
    }
    // CURLE_OK leaves m_outcome as constructed, which means ok.
    if (result == CURLE_ABORTED_BY_CALLBACK)
        m_outcome = core::Error::cancelled("The message was not sent: it was cancelled.");
    else if (result != CURLE_OK)
        m_outcome =
            describeTransferFailure(result, m_errorBuffer, m_profile, m_limits, m_transcript,
                                    "The mail server " + serverName(m_profile) +
                                        " did not take the message to " + m_message.to);
}

} // namespace quarvel::mail
