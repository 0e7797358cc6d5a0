#include "cli/ConsoleSliceHost.h"

#include "cli/Console.h"
#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "core/TextCase.h"

#include <iostream>
#include <string>

namespace quarvel::cli {

namespace {

bool isYes(const std::string& answer)
{
    return core::equalIgnoringAsciiCase(answer, "y") || core::equalIgnoringAsciiCase(answer, "yes");
}

} // namespace

bool ConsoleSliceHost::confirmPurge(const std::string& workDir)
{
    if (m_assumeYes)
        return true;
    const auto files = core::listOrdinaryFiles(workDir);
    const std::size_t count = files ? files.value().size() : 0;
    const std::string holdings =
        workDir + " already holds " + std::to_string(count) + (count == 1 ? " file" : " files");
    // Without a terminal nobody can answer; deleting unasked would be worse
    // than stopping.
    if (!standardInputIsTerminal()) {
        printError(holdings + "; give --yes to delete " + (count == 1 ? "it" : "them"));
        return false;
    }
    std::cerr << "quarvel: " << holdings << "; delete " << (count == 1 ? "it" : "them all")
              << "? [y/N] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return isYes(answer);
}

void ConsoleSliceHost::showProgress(const core::SliceProgress& progress)
{
    if (progress.chunk > 0)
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
    m_progress.finishWith(std::to_string(plan.chunkCount) + " chunks and " + core::kDescriptorName +
                          " are in " + plan.workDir);
}

} // namespace quarvel::cli
