#pragma once

#include "ftp/UploadSession.h"

#include <string>
#include <vector>

namespace quarvel::ftp {

// Every file of names that did not arrive, in the order of names, with why:
// its own failure, or "not sent" for one that was never started because the
// upload ended early.
std::vector<FileResult> filesNotDelivered(const UploadSession& session,
                                          const std::vector<std::string>& names);

} // namespace quarvel::ftp
