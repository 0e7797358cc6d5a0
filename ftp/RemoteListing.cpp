/*
 * Reads two listing formats into one map of names to sizes, which filesToSend then compares with
 * the local files. Both readers cut the text into lines first and skip a line they cannot use, so
 * one bad line does not spoil the rest. When a name appears twice, the later line's size stands.
 */
#include "ftp/RemoteListing.h"

#include "ftp/ArrivalProof.h"
#include "ftp/MlstEntry.h"

namespace quarvel::ftp {
namespace {

// The lines are views into text, which must outlive them. CR LF and bare LF both end a line, blank
// lines are dropped, and a last line without an ending still counts.
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

RemoteSizes filesOfMlsd(std::string_view listing)
{
    RemoteSizes files;
    for (const std::string_view line : linesOf(listing)) {
        const auto entry = readMlstEntry(line);
        if (!entry)
            continue;
        const auto type = entry->facts.find("type");
        if (type == entry->facts.end() || type->second != "file")
            continue;
        if (const auto size = sizeFact(*entry))
            files[entry->name] = *size;
    }
    return files;
}

RemoteSizes filesOfLongListing(std::string_view listing)
{
    RemoteSizes files;
    for (const std::string_view line : linesOf(listing)) {
        if (!line.starts_with('-'))
            continue; // folders, links and the like
        std::size_t at = 0;
        std::string_view size;
        bool complete = true;
        // Eight blank-separated fields come before the name.
        for (int field = 0; field < 8 && complete; ++field) {
            const auto start = line.find_first_not_of(' ', at);
            const auto end = start == std::string_view::npos ? start : line.find(' ', start);
            // A field must be followed by a blank; a line that runs out earlier is skipped.
            complete = end != std::string_view::npos;
            if (complete && field == 4)
                size = line.substr(start, end - start);
            // After the eighth field this rests on the single blank before the name, so further
            // blanks, leading or inner, stay part of it.
            at = end;
        }
        if (!complete || at + 1 >= line.size())
            continue;
        // The "213 " prefix lets the size field pass through the parser for SIZE replies.
        if (const auto bytes = statedSize("213 " + std::string(size)))
            files[std::string(line.substr(at + 1))] = *bytes;
    }
    return files;
}

// Both vectors run in parallel, so localSizes needs an entry for each file. A local size of -1
// matches no size the readers yield, so that file is sent.
std::vector<core::SetFile> filesToSend(const std::vector<core::SetFile>& files,
                                       const std::vector<std::int64_t>& localSizes,
                                       const RemoteSizes& remote)
{
    std::vector<core::SetFile> send;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto found = remote.find(files[i].name);
        if (found == remote.end() || found->second != localSizes[i])
            send.push_back(files[i]);
    }
    return send;
}

} // namespace quarvel::ftp
