#pragma once

#include "core/SetFiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::ftp {

// The files of a remote folder by name, with their sizes.
using RemoteSizes = std::map<std::string, std::int64_t>;

// The files of an MLSD listing ("type=file;size=N;...; name" per line);
// folders, entries without a size and lines that break the form (a size
// that is no number, a fact given twice) are left out.
RemoteSizes filesOfMlsd(std::string_view listing);

// The files of an SFTP server's long listing, "ls -l" style ("-rw-r--r--
// 1 owner group SIZE Mon DD HH:MM name" per line); only regular files.
RemoteSizes filesOfLongListing(std::string_view listing);

// Of files, those that remote lacks or holds at another size than
// localSizes gives, in the order of files.
std::vector<core::SetFile> filesToSend(const std::vector<core::SetFile>& files,
                                       const std::vector<std::int64_t>& localSizes,
                                       const RemoteSizes& remote);

} // namespace quarvel::ftp
