/*
 * Indexes the session's results by file name, then looks up each requested name there.
 */
#include "ftp/UploadReport.h"

#include <map>

namespace quarvel::ftp {

std::vector<FileResult> filesNotDelivered(const UploadSession& session,
                                          const std::vector<std::string>& names)
{
    std::map<std::string, core::Status> outcome;
    // The last result for a name wins: a failure followed by a successful retry counts as
    // delivered.
    for (const FileResult& result : session.results())
        outcome[result.name] = result.outcome;
    std::vector<FileResult> missing;
    for (const std::string& name : names) {
        // Indexing with [] would insert a default Status, which reads as success, and hide an
        // unsent file.
        const auto found = outcome.find(name);
        if (found == outcome.end())
            missing.push_back({name, core::Error::other("not sent")});
        else if (!found->second)
            missing.push_back({name, found->second});
    }
    return missing;
}

} // namespace quarvel::ftp
