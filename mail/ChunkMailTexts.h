#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::mail {

// The words of the chunk messages and of the additional-files message.
// Numbers are plain decimal: no grouping.

// "Movie.avi - Chunk 3 of 12"
std::string chunkSubject(const std::string& sourceName, std::int64_t chunk,
                         std::int64_t chunkCount);
// One blank, then the user's additional message.
std::string chunkText(const std::string& additionalMessage);
// The name the recipient receives chunk c under: "Chunk" + c.
std::string chunkAttachmentName(std::int64_t chunk);
// "Movie.avi - Additional files"
std::string additionalFilesSubject(const std::string& sourceName);
// Text A when the messages are sent at once, text B when they are shown,
// for a message of fileCount attachments; a kit with the Linux program
// adds how to start it.
std::string additionalFilesText(bool sentImmediately, std::size_t fileCount,
                                bool carriesLinuxProgram);

inline constexpr const char* kMissingAttachmentTitle = "Missing Attachment";
std::string missingAttachmentText();

} // namespace quarvel::mail
