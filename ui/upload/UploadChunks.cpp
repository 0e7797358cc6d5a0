#include "ui/upload/UploadChunks.h"

#include "settings/UploadSettingsReader.h"
#include "ui/AppContext.h"
#include "ui/upload/FtpUpload.h"
#include "ui/upload/UploadWatcher.h"

namespace quarvel::ui {

void UploadChunks(AppContext& context, QWidget* mainWindow, const QString& workDir,
                  const QString& sourcePath, UploadWatcher& watcher)
{
    auto upload = std::make_unique<FtpUpload>(context, mainWindow, workDir);
    if (!upload->dispatch())
        return;
    // The page does not wait for the last transfer, which may still run.
    if (settings::linksPageWanted(context.settings))
        upload->writeLinksPage(sourcePath);
    watcher.watch(std::move(upload));
}

} // namespace quarvel::ui
