#include "RebuildKit.h"

#include "FileOps.h"

namespace quarvel::mail {

RebuildKit rebuildKit(const std::string& programDir, const std::string& workDir)
{
    RebuildKit kit;
    for (const char* program : {"Mendrel.exe", "Mendrel"}) {
        const std::string path = core::joinPath(programDir, program);
        if (core::isOrdinaryFile(path)) {
            kit.attachments.push_back({path, program});
            kit.programFound = true;
        }
    }
    kit.attachments.push_back({core::joinPath(workDir, "slice.dat"), "slice.dat"});
    return kit;
}

} // namespace quarvel::mail
