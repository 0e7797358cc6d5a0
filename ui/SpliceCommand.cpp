#include "Form1.h"
#include "Module1.h"
#include "PathText.h"
#include "SpliceWindowHost.h"
#include "UiServices.h"

#include "SpliceRun.h"

#include <QLineEdit>

namespace quarvel::ui {

void SpliceFile(Form1& form)
{
    if (form.runInProgress)
        return;
    form.runInProgress = true;
    SpliceWindowHost host(form);
    const core::SpliceResult result =
        core::runSplice(toNativePath(form.TxtWorkDirectory->text()), host);
    form.runInProgress = false;
    // Every file of the run is closed by now; the partial output stays.
    if (result.outcome == core::SpliceOutcome::Cancelled)
        form.context().services.endProgramNow();
}

} // namespace quarvel::ui
