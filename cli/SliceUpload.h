#pragma once

#include <string>

namespace quarvel::cli {

// Uploads every file of workDir with the stored FTP settings, one line per
// file, then writes links.htm when the settings ask for it. The password is
// the stored one, or QUARVEL_FTP_PASSWORD when none is stored. Returns the
// exit status: a failure when any file did not arrive.
int uploadSlicedSet(const std::string& workDir, const std::string& sourcePath);

} // namespace quarvel::cli
