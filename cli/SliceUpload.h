#pragma once

#include <string>

namespace quarvel::cli {

// Which files of a set an upload sends.
enum class UploadSelection
{
    Everything,
    MissingOnly // those the remote folder lacks or holds at another size
};

// Uploads the files of workDir with the stored FTP settings, one line per
// file, then writes links.htm, naming sourceName as the file the set makes
// up, when the settings ask for it and every file has arrived. The password is the stored one, or
// QUARVEL_FTP_PASSWORD when none is stored. Returns the exit status: a failure when any file did
// not arrive.
int uploadSet(const std::string& workDir, const std::string& sourceName, UploadSelection selection);

// Whether the stored FTP settings lead to a trusted server that accepts the
// login; the reason is printed when not.
bool uploadLoginWorks();

} // namespace quarvel::cli
