#include "mail/RebuildKit.h"

#include "core/ChunkSet.h"
#include "core/FileOps.h"

namespace quarvel::mail {

RebuildKit rebuildKit(const std::string& programDir, const std::string& workDir)
{
    RebuildKit kit;
    for (const char* program : {core::kWindowsSplicerName, core::kSplicerName}) {
        const std::string path = core::joinPath(programDir, program);
        if (core::isOrdinaryFile(path)) {
            kit.attachments.push_back({path, program});
            kit.programFound = true;
        }
    }
    kit.attachments.push_back(
        {core::joinPath(workDir, core::kDescriptorName), core::kDescriptorName});
    return kit;
}

} // namespace quarvel::mail
