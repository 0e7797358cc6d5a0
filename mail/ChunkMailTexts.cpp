/*
 * Builds the subjects, bodies and attachment names of the mails that carry a sliced file, and the
 * words shown when the rebuild programs are missing. No function keeps state between calls. The
 * longer texts are put together from fixed pieces, chosen by the number of files, the way they are
 * sent and what the set and the kit hold.
 */
#include "mail/ChunkMailTexts.h"

#include <vector>

namespace quarvel::mail {

std::string chunkSubject(const std::string& sourceName, std::int64_t chunk, std::int64_t chunkCount)
{
    return sourceName + " - Chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount);
}

std::string chunkText(const std::string& additionalMessage)
{
    // The blank stays even when there is no additional message; the text is then a single blank.
    return " " + additionalMessage;
}

std::string chunkAttachmentName(std::int64_t chunk)
{
    // additionalFilesText speaks of the 'Chunk' files the recipient has saved, so its wording and
    // this prefix have to agree.
    return "Chunk" + std::to_string(chunk);
}

std::string recoverySubject(const std::string& sourceName, std::int64_t recovery,
                            std::int64_t recoveryCount)
{
    return sourceName + " - Recovery " + std::to_string(recovery) + " of " +
           std::to_string(recoveryCount);
}

std::string additionalFilesSubject(const std::string& sourceName)
{
    return sourceName + " - Additional files";
}

namespace {

// Text A's words for the files it names; "both" only where there are two.
std::string placeTheFiles(std::size_t fileCount)
{
    // Zero shares the default wording with three and more.
    switch (fileCount) {
    case 1:
        return "Place this file";
    case 2:
        return "Place both of these files";
    default:
        return "Place all of these files";
    }
}

} // namespace

// Five leading blanks, two after "receiving.", and the quote after "double
// click the" left open, as the recipients have always read them.
std::string additionalFilesText(bool sentImmediately, std::size_t fileCount, bool setHasRecovery,
                                bool carriesLinuxProgram)
{
    const std::string opening = "     These are additional files that are required for the file "
                                "slices you have been receiving.  ";
    const std::string closing = " and double click the 'Mendrel.exe program to rebuild the "
                                "original file.";
    // The number of files changes the wording only for messages sent at once. The parentheses keep
    // the choice from swallowing opening and closing.
    std::string text =
        opening +
        (sentImmediately
             ? placeTheFiles(fileCount) + " into the save directory as the 'Chunk' files"
             : "Save the attached files into the same directory as the 'Chunk' files") +
        closing;
    // This addition and the next are independent: a text can get neither, one or both, in this
    // order.
    if (setHasRecovery)
        text += "  Save the 'recovery' files into that directory as well: when 'Chunk' files are "
                "missing or damaged, they are rebuilt from the recovery files.";
    if (carriesLinuxProgram)
        text += "  On Linux, save 'Mendrel' into the same directory as the 'Chunk' files, make "
                "it executable with 'chmod +x Mendrel' and run it there to rebuild the original "
                "file.";
    return text;
}

std::string missingAttachmentText(core::KitChoice kit)
{
    const std::vector<const char*> programs = core::kitProgramNames(kit);
    if (programs.size() == 1)
        return std::string("I was unable to attach the '") + programs.front() +
               "' program to the email because it does not exist in the current directory\nYou "
               "must email this file manually";
    std::string named;
    // The first name is tested before the last, so each gets one joiner: A, B and C become 'A',
    // 'B' and 'C', and two names give 'A' and 'B'.
    for (std::size_t i = 0; i < programs.size(); ++i)
        named += (i == 0                     ? "'"
                  : i + 1 == programs.size() ? " and '"
                                             : ", '") +
                 std::string(programs[i]) + "'";
    return "I was unable to attach the " + named +
           " programs to the email because they do not exist in the current directory\nYou must "
           "email these files manually";
}

} // namespace quarvel::mail
