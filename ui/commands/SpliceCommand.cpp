#include "ui/commands/SpliceCommand.h"

#include "ui/AppContext.h"
#include "ui/commands/RunWindow.h"
#include "ui/commands/SpliceWindowHost.h"
#include "ui/commands/WorkingDirectory.h"
#include "ui/desktop/PathText.h"
#include "ui/desktop/UiServices.h"

#include "core/SpliceRun.h"

namespace quarvel::ui {

void SpliceFile(RunWindow& window)
{
    if (!window.beginRun())
        return;
    SpliceWindowHost host(window);
    const core::SpliceResult result =
        core::runSplice(toNativePath(settleWorkingDirectory(window)), host);
    window.endRun();
    // Every file of the run is closed by now and nothing of it is left.
    if (result.outcome == core::SpliceOutcome::Cancelled)
        window.context().services.endProgramNow();
}

} // namespace quarvel::ui
