/*
 * Records what a splice reports and answers its questions from members the test sets. Callbacks
 * turn into lines in events, in the order they arrive, and those that carry an error also append
 * it to errors. The hooks beforeCopy, afterChunk and duringRepair let a test act at a chosen
 * moment or stop the run.
 */
#include "tests/support/ScriptedSpliceHost.h"

namespace quarvel::test {

void ScriptedSpliceHost::descriptorMissing()
{
    events.push_back("no descriptor");
}

void ScriptedSpliceHost::descriptorRefused(const core::Error& error)
{
    events.push_back("refused");
    // The event line has no detail, so a test that wants the reason for the refusal finds it in
    // errors.
    errors.push_back(error);
}

bool ScriptedSpliceHost::confirmSplice(const core::Descriptor& descriptor)
{
    events.push_back("splice " + descriptor.name + "?");
    return confirmAnswer;
}

void ScriptedSpliceHost::rebuildStarted(const core::Descriptor& descriptor)
{
    events.push_back("rebuild 0 of " + std::to_string(descriptor.chunkCount));
}

void ScriptedSpliceHost::chunkStarted(std::int64_t chunk, std::int64_t chunkCount)
{
    // Kept for yieldBeforeCopy and continueAfterChunk, which are not told the chunk themselves.
    // chunkStarted has to come before them, or their hooks would get the previous number.
    m_chunk = chunk;
    events.push_back("started " + std::to_string(chunk) + " of " + std::to_string(chunkCount));
}

bool ScriptedSpliceHost::yieldBeforeCopy()
{
    // Without a hook the answer is true, so a test that sets none lets the run go on. The call
    // leaves no event.
    return !beforeCopy || beforeCopy(m_chunk);
}

void ScriptedSpliceHost::chunkCopied(std::int64_t outputLength)
{
    events.push_back("copied " + std::to_string(outputLength));
}

bool ScriptedSpliceHost::continueAfterChunk()
{
    return !afterChunk || afterChunk(m_chunk);
}

void ScriptedSpliceHost::chunkMissing(std::int64_t chunk, std::int64_t chunkCount,
                                      const core::Error& error)
{
    events.push_back("missing " + std::to_string(chunk) + " of " + std::to_string(chunkCount));
    errors.push_back(error);
}

void ScriptedSpliceHost::chunkDamaged(std::int64_t chunk, std::int64_t chunkCount,
                                      const core::Error& error)
{
    events.push_back("damaged " + std::to_string(chunk) + " of " + std::to_string(chunkCount));
    errors.push_back(error);
}

bool ScriptedSpliceHost::repairProgress(const core::RepairProgress& progress)
{
    // Recorded before the hook is asked, so the step at which a hook answers false is still in
    // events.
    events.push_back(core::repairProgressText(progress));
    return !duringRepair || duringRepair(progress);
}

void ScriptedSpliceHost::chunksRebuilt(std::int64_t count)
{
    events.push_back("rebuilt " + std::to_string(count));
}

void ScriptedSpliceHost::writeFailed(const core::Error& error)
{
    events.push_back("write failed");
    errors.push_back(error);
}

void ScriptedSpliceHost::verified(const core::Descriptor& descriptor)
{
    events.push_back(descriptor.name + " verified");
}

void ScriptedSpliceHost::verificationFailed(const core::Descriptor& descriptor)
{
    // Adds nothing to errors, as this callback receives a descriptor and no error; tests have to
    // look for the event line.
    events.push_back(descriptor.name + " failed verification");
}

} // namespace quarvel::test
