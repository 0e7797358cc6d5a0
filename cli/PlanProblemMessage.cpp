/*
 * Turns the refusal of a slice plan into one sentence for the user, chosen by the refusal's
 * problem and filled with the figures that belong to it. Nothing is printed here and the text ends
 * without a newline; sliceCommand passes it to printError.
 */
#include "cli/PlanProblemMessage.h"

#include "core/ChunkSet.h"
#include "core/WindowsNames.h"

#include <filesystem>

namespace quarvel::cli {

std::string planProblemMessage(const core::PlanRefusal& refusal, const std::string& sourcePath,
                               const std::string& workDir, std::int64_t sliceSize,
                               const std::string& setName)
{
    // The name that the two name cases judge: without a setName it is the last part of sourcePath,
    // so "docs/a?.txt" is judged as "a?.txt", while the messages still show the whole path.
    const std::string name =
        setName.empty() ? std::filesystem::path(sourcePath).filename().string() : setName;
    using core::PlanProblem;
    const std::string size = std::to_string(sliceSize);
    switch (refusal.problem) {
    case PlanProblem::NoSource:
        return "no file to slice was given";
    case PlanProblem::SourceMissing:
        return "cannot slice " + sourcePath + ": no such file (or not an ordinary, visible file)";
    case PlanProblem::SizeNotPositive:
        return "the slice size must be at least 1 byte";
    case PlanProblem::SizeTooLarge:
        return "the slice size " + size + " is bigger than " + sourcePath + " (" +
               std::to_string(refusal.length) + " bytes)";
    case PlanProblem::TooManyChunks:
        return "slicing " + sourcePath + " at " + size + " bytes would make " +
               std::to_string(refusal.chunkCount) + " chunks; a chunk set holds at most " +
               std::to_string(refusal.chunkLimit);
    case PlanProblem::NameTooLong:
        return "the name of " + sourcePath + " is too long for the descriptor (at most " +
               std::to_string(core::RecordFile::kMaxStringLength) + " bytes)";
    case PlanProblem::NameNotAllowed: {
        // An empty result means there is no name to suggest, so the advice then asks for a rename
        // or another --name instead of quoting an empty one.
        const std::string safe = core::writtenSafeName(name);
        return "cannot slice " + sourcePath + ": " +
               core::brokenWrittenNameRule(name).value_or("its name is not allowed") +
               (safe.empty()
                    ? "; rename it first or give another --name"
                    : "; give --name '" + safe + "' (or another name) to slice it under that name");
    }
    case PlanProblem::NameNotOnWindows:
        return "cannot slice " + sourcePath + ": " +
               core::brokenWindowsNameRule(name).value_or("its name is not allowed") +
               ", and the set carries Mendrel.exe, which could not rebuild it there; give "
               "--name '" +
               core::windowsSafeName(name) + "' (or another name) to slice it under that name";
    case PlanProblem::SourceInWorkDir:
        return "cannot slice " + sourcePath + " into " + workDir +
               ": the file lies in that directory, whose files are deleted first; choose "
               "another --dir";
    }
    // Reached only when problem matches none of the cases. The switch has no default, so a
    // compiler that checks enum switches can point out a new PlanProblem without a message.
    return "the slice request was refused";
}

} // namespace quarvel::cli
