#include "ftp/ResumeChoice.h"

#include "core/ChunkReader.h"
#include "core/ChunkSet.h"
#include "core/FileOps.h"

#include <span>

namespace quarvel::ftp {
namespace {

// The bytes of a local file of the set, up to the limit and one byte more,
// so that a longer one never equals a remote copy cut at the limit;
// nothing when it cannot be opened as a file of the set.
std::optional<std::string> localContent(const std::string& path)
{
    core::OpenedChunk opened = core::openSetFile(path, std::nullopt);
    if (!opened.file)
        return std::nullopt;
    std::string content(kLongestComparedDescriptor + 1, '\0');
    const auto got = opened.file->read(std::as_writable_bytes(std::span(content)));
    if (!got)
        return std::nullopt;
    content.resize(got.value());
    return content;
}

// The length the file's one checked open sees, or -1, which no remote
// size equals.
std::int64_t localLength(const std::string& directory, const core::SetFile& file)
{
    const core::OpenedChunk opened =
        core::openSetFile(core::joinPath(directory, file.name), file.length);
    if (!opened.file)
        return -1;
    const auto length = opened.file->lengthAtOpen();
    return length ? length.value() : -1;
}

} // namespace

core::Result<ResumeChoice> chooseFilesToResume(UploadSession& session, const std::string& directory,
                                               const std::vector<core::SetFile>& files,
                                               const std::function<void()>& wait)
{
    if (session.list())
        wait();
    const auto remote = session.remoteFiles();
    if (!remote)
        return core::Error::other("the remote folder cannot be listed: " +
                                  remote.error().describe());
    // Sent under the name the folder stores it by, as every file is.
    std::string descriptor = core::findNameIgnoringCase(directory, core::kDescriptorName);
    if (descriptor.empty())
        descriptor = core::kDescriptorName;
    if (session.fetch(descriptor, kLongestComparedDescriptor))
        wait();
    const auto held = session.fetched();
    if (!held)
        return core::Error::other("the server's " + descriptor +
                                  " cannot be read: " + held.error().describe());

    ResumeChoice choice;
    if (held.value())
        choice.remoteSet = held.value() == localContent(core::joinPath(directory, descriptor))
                               ? RemoteSet::Same
                               : RemoteSet::Other;
    if (choice.remoteSet != RemoteSet::Same) {
        choice.send = files;
        return choice;
    }
    std::vector<std::int64_t> lengths;
    for (const core::SetFile& file : files)
        lengths.push_back(localLength(directory, file));
    choice.send = filesToSend(files, lengths, remote.value());
    return choice;
}

} // namespace quarvel::ftp
