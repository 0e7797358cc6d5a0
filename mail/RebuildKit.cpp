/*
 * Gathers the files needed to rebuild a set and composes the message that carries them.
 */
#include "mail/RebuildKit.h"

#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "mail/ChunkMailTexts.h"

#include <string_view>

namespace quarvel::mail {

RebuildKit rebuildKit(const std::string& programDir, const std::string& workDir,
                      core::KitChoice choice)
{
    RebuildKit kit;
    for (const char* program : core::kitProgramNames(choice)) {
        const std::string path = core::joinPath(programDir, program);
        // A program that is absent is left out, not reported as an error; programFound tells the
        // caller.
        if (core::isOrdinaryFile(path)) {
            kit.attachments.push_back({path, program});
            kit.programFound = true;
            kit.carriesLinuxProgram |= std::string_view(program) == core::kSplicerName;
        }
    }
    // Added without a look at the disk, so checkRunSize() can size a kit before the descriptor
    // exists.
    kit.attachments.push_back(
        {core::joinPath(workDir, core::kDescriptorName), core::kDescriptorName, true});
    return kit;
}

MailMessage additionalFilesMessage(const std::string& to, const std::string& sourceName,
                                   bool sentImmediately, bool setHasRecovery, RebuildKit kit)
{
    // Composed before the move below empties kit. The count includes the descriptor: two programs
    // give 3.
    std::string text = additionalFilesText(sentImmediately, kit.attachments.size(), setHasRecovery,
                                           kit.carriesLinuxProgram);
    return {to, additionalFilesSubject(sourceName), std::move(text), std::move(kit.attachments)};
}

} // namespace quarvel::mail
