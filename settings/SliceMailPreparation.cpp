/*
 * Gathers the request for the mail stage from the stored settings, the slice plan and the caller's
 * own arguments.
 */
#include "settings/SliceMailPreparation.h"

#include "settings/SettingKeys.h"

namespace quarvel::settings {

mail::ChunkMailRequest prepareSliceMail(const SettingsStore& store, mail::MailMode mode,
                                        std::string recipient, const core::SlicePlan& plan,
                                        std::string programDir)
{
    // Filled by position, so the order must follow ChunkMailRequest. A plan without recovery gives
    // a count of 0.
    return {mode,
            std::move(recipient),
            store.read(key::kAdditionalMessage).toStdString(),
            plan.sourceName,
            plan.workDir,
            std::move(programDir),
            store.read(key::kKitPrograms).value,
            plan.recovery ? plan.recovery->recoveryCount() : 0,
            plan.sliceSize,
            plan.remainder};
}

} // namespace quarvel::settings
