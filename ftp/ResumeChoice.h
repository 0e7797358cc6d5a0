#pragma once

#include "core/Error.h"
#include "core/SetFiles.h"
#include "ftp/UploadSession.h"

#include <functional>
#include <string>
#include <vector>

namespace quarvel::ftp {

// Whose set the server's slice.dat describes.
enum class RemoteSet
{
    None,  // the server holds no slice.dat
    Other, // another set's, or one over the limit
    Same   // the local slice.dat, byte for byte
};

struct ResumeChoice
{
    RemoteSet remoteSet = RemoteSet::None;
    std::vector<core::SetFile> send; // in the order of the files asked about
};

// The longest slice.dat compared: a set of 32,766 chunks with recovery
// chunks needs a few hundred KiB.
inline constexpr std::size_t kLongestComparedDescriptor = 4 * 1024 * 1024;

// Of files, which lie in directory, those an upload that finishes an
// earlier one sends. Only where the server's slice.dat is the local one
// byte for byte is a file the server holds at its local length taken as
// sent; otherwise every one of files goes, as the server's may be another
// set's of the same lengths. A local file that cannot be opened as a file
// of the set goes too, and fails when it is put. Lists the remote folder
// and reads its slice.dat on session; wait blocks until the session's
// running command has ended. The error says why the server's folder or its
// slice.dat could not be read.
core::Result<ResumeChoice> chooseFilesToResume(UploadSession& session, const std::string& directory,
                                               const std::vector<core::SetFile>& files,
                                               const std::function<void()>& wait);

} // namespace quarvel::ftp
