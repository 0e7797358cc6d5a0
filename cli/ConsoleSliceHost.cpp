/*
 * Answers a slice run's questions and shows its progress on the console. The purge question also
 * picks the way old files go, to the Trash or deleted, and discard follows that choice, so
 * confirmPurge has to run before discard. Failures and the closing summary first end the progress
 * line.
 */
#include "cli/ConsoleSliceHost.h"

#include "cli/Console.h"
#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "core/TextCase.h"
#include "settings/Trash.h"

#include <iostream>
#include <string>

namespace quarvel::cli {

namespace {

bool isYes(const std::string& answer)
{
    return core::equalIgnoringAsciiCase(answer, "y") || core::equalIgnoringAsciiCase(answer, "yes");
}

} // namespace

bool ConsoleSliceHost::confirmPurge(const std::string& workDir, std::size_t count)
{
    // The route is set before --yes returns early; otherwise discard would find none and delete
    // the files for good.
    m_trash = settings::trashFor(workDir);
    if (m_assumeYes)
        return true;
    const std::string holdings =
        workDir + " already holds " + std::to_string(count) + (count == 1 ? " file" : " files");
    const std::string them = count == 1 ? "it" : "them";
    const std::string purge =
        m_trash ? "move " + them + " to the Trash" : "delete " + them + " for good";
    // Without a terminal nobody can answer; purging unasked would be worse
    // than stopping.
    if (!standardInputIsTerminal()) {
        printError(holdings + "; give --yes to " + purge);
        return false;
    }
    std::cerr << "quarvel: " << holdings << "; " << purge << "? [y/N] " << std::flush;
    std::string answer;
    // At end of input the answer stays empty, which isYes takes as a no.
    std::getline(std::cin, answer);
    return isYes(answer);
}

core::Status ConsoleSliceHost::discard(const std::string& path)
{
    return m_trash ? settings::moveToTrash(*m_trash, path) : core::removeFile(path);
}

void ConsoleSliceHost::showProgress(const core::SliceProgress& progress)
{
    // Recovery progress takes precedence when both counters are set, and nothing is drawn while
    // both are zero.
    if (progress.recovery > 0)
        m_progress.showRecovery(progress.recovery, progress.recoveryCount);
    else if (progress.chunk > 0)
        m_progress.show(progress.chunk, progress.chunkCount);
}

// Every failure names its file and the system's reason ("No space left on
// device"), which says all a shell user needs.
void ConsoleSliceHost::reportFailure(core::SliceFailure, const core::Error& error)
{
    m_progress.finish();
    printError(error.describe());
}

void ConsoleSliceHost::finished(const core::SlicePlan& plan)
{
    // With 12 chunks and 3 recovery chunks the line begins "12 chunks, 3 recovery chunks and";
    // without recovery the middle part is empty.
    const std::string recovery =
        plan.recovery ? ", " + std::to_string(plan.recovery->recoveryCount()) + " recovery chunks"
                      : std::string();
    m_progress.finishWith(std::to_string(plan.chunkCount) + " chunks" + recovery + " and " +
                          core::kDescriptorName + " are in " + plan.workDir);
}

} // namespace quarvel::cli
