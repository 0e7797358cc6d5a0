/*
 * Reads a certificate file up to a fixed size and turns any failure into an invalid-input error
 * that keeps the underlying reason.
 */
#include "transfer/CertificateFile.h"

#include "core/FileOps.h"

namespace quarvel::transfer {

core::Result<std::string> readCertificateFile(const std::string& path)
{
    auto content = core::readBoundedFile(path, kLargestCertificateFile);
    if (!content)
        return core::Error::invalid(path, "the certificate file cannot be used: " +
                                              content.error().reason);
    return content;
}

} // namespace quarvel::transfer
