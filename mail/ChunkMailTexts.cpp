#include "mail/ChunkMailTexts.h"

namespace quarvel::mail {

std::string chunkSubject(const std::string& sourceName, std::int64_t chunk, std::int64_t chunkCount)
{
    return sourceName + " - Chunk " + std::to_string(chunk) + " of " + std::to_string(chunkCount);
}

std::string chunkText(const std::string& additionalMessage)
{
    return " " + additionalMessage;
}

std::string chunkAttachmentName(std::int64_t chunk)
{
    return "Chunk" + std::to_string(chunk);
}

std::string additionalFilesSubject(const std::string& sourceName)
{
    return sourceName + " - Additional files";
}

// Five leading blanks, two after "receiving.", and the quote after "double
// click the" left open, as the recipients have always read them.
std::string additionalFilesText(bool sentImmediately)
{
    const std::string opening = "     These are additional files that are required for the file "
                                "slices you have been receiving.  ";
    const std::string closing = " and double click the 'Mendrel.exe program to rebuild the "
                                "original file.";
    return opening +
           (sentImmediately
                ? "Place both of these files into the save directory as the 'Chunk' files"
                : "Save the attached files into the same directory as the 'Chunk' files") +
           closing;
}

std::string missingAttachmentText()
{
    return "I was unable to attach the 'Mendrel.exe' program to the email because it does not "
           "exist in the current directory\nYou must email this file manually";
}

} // namespace quarvel::mail
