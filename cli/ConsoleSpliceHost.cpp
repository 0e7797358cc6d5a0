#include "cli/ConsoleSpliceHost.h"

#include "cli/Console.h"
#include "cli/SetProblemText.h"
#include "core/FileOps.h"
#include "core/SetRepair.h"

#include <iostream>

namespace quarvel::cli {

void ConsoleSpliceHost::descriptorMissing()
{
    printError("no " + std::string(core::kDescriptorName) + " in " + m_directory +
               "; it is not a chunk set");
}

void ConsoleSpliceHost::descriptorRefused(const core::Error& error)
{
    printError("refusing the descriptor " + error.describe());
}

void ConsoleSpliceHost::chunkStarted(std::int64_t chunk, std::int64_t chunkCount)
{
    m_progress.show(chunk, chunkCount);
}

void ConsoleSpliceHost::chunkMissing(std::int64_t chunk, std::int64_t chunkCount,
                                     const core::Error& error)
{
    m_progress.finish();
    printError(chunkProblemText(chunk, chunkCount, core::ChunkFault::Missing, error));
}

void ConsoleSpliceHost::chunkDamaged(std::int64_t chunk, std::int64_t chunkCount,
                                     const core::Error& error)
{
    m_progress.finish();
    printError(chunkProblemText(chunk, chunkCount, core::ChunkFault::Damaged, error));
}

bool ConsoleSpliceHost::repairProgress(const core::RepairProgress& progress)
{
    m_progress.showStep(core::repairProgressText(progress));
    return true;
}

void ConsoleSpliceHost::chunksRebuilt(std::int64_t count)
{
    m_rebuilt = count;
}

void ConsoleSpliceHost::writeFailed(const core::Error& error)
{
    m_progress.finish();
    printError(error.describe());
}

// The rebuilt file's path goes to standard output, so that a script can take
// it: the name comes from the descriptor, not from the caller.
void ConsoleSpliceHost::verified(const core::Descriptor& descriptor)
{
    m_progress.finish();
    if (m_rebuilt > 0)
        printNote(core::rebuiltChunksText(m_rebuilt));
    std::cout << core::joinPath(m_directory, descriptor.name) << '\n';
}

void ConsoleSpliceHost::verificationFailed(const core::Descriptor& descriptor)
{
    m_progress.finish();
    // The rebuild was removed; a file of the output's name is not the one checked.
    printError("the file rebuilt for " + core::joinPath(m_directory, descriptor.name) +
               " has failed the verification: its length or content is not what the "
               "descriptor says; nothing was replaced");
}

} // namespace quarvel::cli
