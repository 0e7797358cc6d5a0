#pragma once

#include "cli/ConsoleMailer.h"
#include "cli/ConsoleSliceHost.h"

namespace quarvel::cli {

// The console host of a run with --mail-to: each chunk is mailed as soon as
// it is closed, then the recovery chunks and the additional files once the
// descriptor is complete, all on the run's one connection.
class MailingSliceHost : public ConsoleSliceHost
{
public:
    MailingSliceHost(bool assumeYes, mail::ChunkMailRequest request, mail::MailProfile profile);

    // ConsoleMailer::open, before the run writes anything.
    bool openMailing(const core::SlicePlan& plan) { return m_mail.open(plan); }

    core::Status chunkWritten(const std::string& chunkPath, std::int64_t chunk,
                              std::int64_t chunkCount) override;
    core::Status setWritten(const core::SlicePlan& plan) override;

private:
    ConsoleMailer m_mail;
};

} // namespace quarvel::cli
