#pragma once

#include "core/Error.h"

#include <string>

namespace quarvel::transfer {

// No bundle of trusted certificates comes near this size.
inline constexpr std::int64_t kLargestCertificateFile = 1 << 20;

// The certificates in a file the user named as trusted (CaFile,
// FTPcafile), read before libcurl sees them: a FIFO, a device or a file
// over kLargestCertificateFile is refused at once with a message naming it.
core::Result<std::string> readCertificateFile(const std::string& path);

} // namespace quarvel::transfer
