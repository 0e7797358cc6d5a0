#include "settings/SliceMailPreparation.h"

#include "settings/SettingKeys.h"

namespace quarvel::settings {

SliceMailPreparation prepareSliceMail(const SettingsStore& store, const mail::MailSession& session,
                                      mail::MailMode mode, std::string recipient,
                                      const core::SlicePlan& plan, std::string programDir)
{
    SliceMailPreparation preparation{
        {mode, std::move(recipient), store.read(key::kAdditionalMessage).toStdString(),
         plan.sourceName, plan.workDir, std::move(programDir), store.read(key::kKitPrograms).value},
        std::nullopt};
    if (const std::optional<std::int64_t> limit = session.sizeLimit()) {
        mail::RunSizeCheck check =
            mail::checkRunSize(*limit, session.profile().from, preparation.request, plan.sliceSize,
                               plan.chunkCount, plan.recovery);
        if (!check.chunksFit || !check.kitFits)
            preparation.sizeRefusal = check;
    }
    return preparation;
}

} // namespace quarvel::settings
