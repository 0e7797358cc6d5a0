#pragma once

#include "core/KitChoice.h"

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
// "Movie.avi - Recovery 2 of 12"
std::string recoverySubject(const std::string& sourceName, std::int64_t recovery,
                            std::int64_t recoveryCount);
// "Movie.avi - Additional files"
std::string additionalFilesSubject(const std::string& sourceName);
// Text A when the messages are sent at once, text B when they are shown,
// for a message of fileCount attachments; a set with recovery chunks adds
// what they are for, a kit with the Linux program how to start it.
std::string additionalFilesText(bool sentImmediately, std::size_t fileCount, bool setHasRecovery,
                                bool carriesLinuxProgram);

inline constexpr const char* kMissingAttachmentTitle = "Missing Attachment";
// The box's words for the kit's own programs, none of which was found.
std::string missingAttachmentText(core::KitChoice kit);

} // namespace quarvel::mail
