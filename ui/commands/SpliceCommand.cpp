#include "commands/SpliceCommand.h"

#include "AppContext.h"
#include "commands/RunWindow.h"
#include "commands/SpliceWindowHost.h"
#include "commands/WorkingDirectory.h"
#include "desktop/PathText.h"
#include "desktop/UiServices.h"

#include "SpliceRun.h"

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
