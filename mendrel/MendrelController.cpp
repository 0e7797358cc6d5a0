#include "mendrel/MendrelController.h"

#include "core/ChunkReader.h"
#include "core/ChunkSet.h"
#include "core/FileOps.h"
#include "core/SetRepair.h"
#include "mendrel/Form1Layout.h"

#include <utility>

namespace quarvel::mendrel {

namespace {

constexpr const char* kFailedTitle = "Splice Failed";

// The first folder whose descriptor describes a set that can be rebuilt,
// else the first one. A slice.dat that is no regular file or no readable
// set is passed over, and skipped says where and why.
std::string folderOfTheSet(const std::vector<std::string>& folders,
                           std::vector<std::string>& skipped)
{
    for (const std::string& folder : folders) {
        const auto names = core::NameIndex::of(folder);
        if (!names)
            continue;
        const std::string stored = names.value().find(core::kDescriptorName);
        if (stored.empty())
            continue;
        const auto read = core::readSetDescriptor(folder, names.value());
        if (read)
            return folder;
        skipped.push_back(core::joinPath(folder, stored) + ": " +
                          (read.error().kind == core::ErrorKind::NotFound
                               ? std::string("not a regular file")
                               : read.error().reason));
    }
    return folders.front();
}

} // namespace

MendrelController::MendrelController(MendrelView& view, std::vector<std::string> folders)
    : m_view(view), m_folders(std::move(folders))
{
    if (m_folders.empty())
        m_folders.emplace_back(".");
}

void MendrelController::timerFired()
{
    m_view.stopTimer();
    spliceChunks();
}

void MendrelController::spliceChunks()
{
    if (m_state != State::Waiting || m_started)
        return;
    if (m_asking) {
        // The cancel question is open: its answer decides whether to start.
        m_startDeferred = true;
        return;
    }
    m_started = true;
    m_state = State::Rebuilding;
    m_directory = folderOfTheSet(m_folders, m_skipped);
    const core::SpliceResult result = core::runSplice(m_directory, *this);
    if (m_state == State::Ended)
        return;
    switch (result.outcome) {
    case core::SpliceOutcome::NoDescriptor:
        m_state = State::Idle;
        return;
    case core::SpliceOutcome::Cancelled:
    case core::SpliceOutcome::ChunkMissing:
    case core::SpliceOutcome::ChunkDamaged:
    case core::SpliceOutcome::WriteFailed:
    case core::SpliceOutcome::DescriptorRefused:
    case core::SpliceOutcome::Declined:
    case core::SpliceOutcome::Verified:
    case core::SpliceOutcome::VerificationFailed:
        break;
    }
    end();
}

void MendrelController::cancelSplice()
{
    if (m_state == State::Ended || m_asking || m_cancelConfirmed)
        return;
    m_asking = true;
    const MessageAnswer answer =
        m_view.showMessage("Are you sure that you want to cancel splicing ?", "Cancel",
                           MessageIcon::Question, MessageButtons::YesNo);
    m_asking = false;
    if (m_state == State::Ended)
        return;
    if (answer != MessageAnswer::Yes) {
        if (std::exchange(m_startDeferred, false))
            spliceChunks();
        return;
    }
    if (m_state == State::Rebuilding) {
        // Inside a yield of the copy loop: the loop stops as the yield
        // returns, and the splice run removes its temporary file; a file of
        // the output's name is never touched.
        m_cancelConfirmed = true;
        return;
    }
    // Waiting or idle: this run has written nothing, and a file of the
    // original's name is not its own.
    m_view.stopTimer();
    end();
}

void MendrelController::end()
{
    m_state = State::Ended;
    m_view.endProgram();
}

std::string MendrelController::inFolder(const std::string& text) const
{
    return text + "\n\nFolder: " + m_directory + skippedNote();
}

std::string MendrelController::skippedNote() const
{
    std::string note;
    for (const std::string& skipped : m_skipped)
        note += "\n" + skipped;
    return note.empty() ? note : "\n\nSkipped:" + note;
}

void MendrelController::reportFailure(const std::string& text)
{
    m_view.setStatusCaption(kFailedTitle);
    m_view.showMessage(inFolder(text), kFailedTitle, MessageIcon::Critical, MessageButtons::Ok);
}

void MendrelController::descriptorMissing()
{
    std::string searched;
    for (const std::string& folder : m_folders)
        searched += "\n" + folder;
    m_view.setStatusCaption("No chunk set found");
    m_view.showMessage("The slice.dat file could not be found in the current directory\n\n"
                       "Folders searched:" +
                           searched + skippedNote(),
                       "Error !", MessageIcon::Information, MessageButtons::Ok);
}

void MendrelController::descriptorRefused(const core::Error& error)
{
    const std::string what = error.kind == core::ErrorKind::Invalid
                                 ? "The slice.dat file does not describe a file that can be rebuilt"
                                 : "The slice.dat file could not be read";
    reportFailure(what + "\n" + error.reason + "\nNothing has been written.");
}

void MendrelController::rebuildStarted(const core::Descriptor& descriptor)
{
    m_outputName = descriptor.name;
    m_outputLength = descriptor.length;
    m_view.setProgress(0, m_outputLength);
}

void MendrelController::chunkStarted(std::int64_t chunk, std::int64_t chunkCount)
{
    m_view.setLoopCaption(std::to_string(chunk) + " of " + std::to_string(chunkCount));
}

bool MendrelController::yieldBeforeCopy()
{
    m_view.yield();
    return !m_cancelConfirmed && m_state != State::Ended;
}

void MendrelController::chunkCopied(std::int64_t outputLength)
{
    m_view.setProgress(outputLength, m_outputLength);
}

bool MendrelController::continueAfterChunk()
{
    m_view.yield();
    return !m_cancelConfirmed && m_state != State::Ended;
}

void MendrelController::chunkMissing(std::int64_t chunk, std::int64_t chunkCount,
                                     const core::Error& error)
{
    const std::string what =
        error.kind == core::ErrorKind::NotFound ? " could not be found" : " could not be read";
    reportFailure("Chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount) + what +
                  "\n" + error.reason);
}

void MendrelController::chunkDamaged(std::int64_t chunk, std::int64_t chunkCount,
                                     const core::Error& error)
{
    reportFailure("Chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount) +
                  " is damaged\n" + error.reason);
}

void MendrelController::writeFailed(const core::Error& error)
{
    // A read-only file of the output's name is refused before the rebuild
    // starts, so the name comes from the error then.
    const std::string name =
        m_outputName.empty() ? error.path.substr(error.path.find_last_of('/') + 1) : m_outputName;
    reportFailure(name + " could not be written\n" + error.reason);
}

// The status names the step, the counter and the bar measure it; the
// window repaints and takes a Cancel between reads, as during the copy.
bool MendrelController::repairProgress(const core::RepairProgress& progress)
{
    const bool rebuilding = progress.stage == core::RepairProgress::Stage::Rebuilding;
    m_view.setStatusCaption(rebuilding ? "Rebuilding chunks..." : "Checking chunks...");
    m_view.setLoopCaption(rebuilding ? std::to_string(progress.percent()) + "%"
                                     : std::to_string(progress.done) + " of " +
                                           std::to_string(progress.total));
    m_view.setProgress(progress.done, progress.total);
    m_view.yield();
    return !m_cancelConfirmed && m_state != State::Ended;
}

// The copy starts again, with the rebuilt chunks in place.
void MendrelController::chunksRebuilt(std::int64_t count)
{
    m_rebuiltChunks = count;
    m_view.setStatusCaption(form1::kWaitCaption);
    m_view.setProgress(0, m_outputLength);
}

void MendrelController::verified(const core::Descriptor& descriptor)
{
    m_view.setStatusCaption("Splice Successful");
    const std::string rebuilt =
        m_rebuiltChunks > 0 ? "\n\n" + core::rebuiltChunksText(m_rebuiltChunks) + "." : "";
    m_view.showMessage(inFolder(descriptor.name + " has been verified as OK" + rebuilt),
                       "Splice Successful", MessageIcon::Information, MessageButtons::Ok);
}

void MendrelController::verificationFailed(const core::Descriptor& descriptor)
{
    reportFailure(descriptor.name + " has failed verification !");
}

} // namespace quarvel::mendrel
