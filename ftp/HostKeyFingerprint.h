#pragma once

#include <cstddef>
#include <string>

namespace quarvel::ftp {

// A server's SSH host key as OpenSSH prints it: "SHA256:" and the unpadded
// base64 of the SHA-256 digest of the key blob.
std::string hostKeyFingerprint(const unsigned char* key, std::size_t length);

} // namespace quarvel::ftp
