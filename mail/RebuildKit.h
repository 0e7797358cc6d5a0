#pragma once

#include "core/KitChoice.h"
#include "mail/MailMessage.h"

#include <string>
#include <vector>

namespace quarvel::mail {

// What the additional-files message carries: each rebuild program of the
// kit choice that lies in the program's folder, the Windows build first,
// then the set's descriptor.
struct RebuildKit
{
    std::vector<MailAttachment> attachments;
    bool programFound = false;        // false: slice.dat alone
    bool carriesLinuxProgram = false; // its reader must make it executable
};

RebuildKit rebuildKit(const std::string& programDir, const std::string& workDir,
                      core::KitChoice choice);

// The additional-files message of a set made from sourceName, to the
// address to, with kit and text A (sentImmediately) or B; setHasRecovery
// when recovery chunks were mailed before it.
MailMessage additionalFilesMessage(const std::string& to, const std::string& sourceName,
                                   bool sentImmediately, bool setHasRecovery, RebuildKit kit);

} // namespace quarvel::mail
