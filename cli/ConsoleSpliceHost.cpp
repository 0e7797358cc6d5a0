#include "ConsoleSpliceHost.h"

#include "Console.h"
#include "FileOps.h"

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
    printError("chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount) +
               " could not be found: " + error.describe());
}

void ConsoleSpliceHost::chunkDamaged(std::int64_t chunk, std::int64_t chunkCount,
                                     const core::Error& error)
{
    m_progress.finish();
    printError("chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount) +
               " is damaged: " + error.describe());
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
    std::cout << core::joinPath(m_directory, descriptor.name) << '\n';
}

void ConsoleSpliceHost::verificationFailed(const core::Descriptor& descriptor)
{
    m_progress.finish();
    const std::string output = core::joinPath(m_directory, descriptor.name);
    const auto length = core::fileLength(output);
    printError(output + " has failed the verification: it holds " +
               (length ? std::to_string(length.value()) : std::string("no readable")) +
               " bytes where the descriptor says " + std::to_string(descriptor.length));
}

} // namespace quarvel::cli
