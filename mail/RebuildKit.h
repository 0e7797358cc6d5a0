#pragma once

#include "mail/MailMessage.h"

#include <string>
#include <vector>

namespace quarvel::mail {

// What the additional-files message carries: every rebuild program that
// lies in the program's folder, the Windows build first, then the Linux
// build (the sender cannot know the recipient's system), then the set's
// descriptor.
struct RebuildKit
{
    std::vector<MailAttachment> attachments;
    bool programFound = false; // false: slice.dat alone
};

RebuildKit rebuildKit(const std::string& programDir, const std::string& workDir);

} // namespace quarvel::mail
