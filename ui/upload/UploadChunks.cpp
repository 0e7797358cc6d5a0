#include "upload/UploadChunks.h"

#include "AppContext.h"
#include "settings/UploadSettingsReader.h"
#include "upload/FtpUpload.h"
#include "upload/UploadWatcher.h"

namespace quarvel::ui {

void UploadChunks(AppContext& context, QWidget* mainWindow, const QString& workDir,
                  const QString& sourcePath, UploadWatcher& watcher)
{
    auto upload = std::make_unique<FtpUpload>(context, mainWindow, workDir);
    if (!upload->dispatch())
        return;
    // The page does not wait for the last transfer, which may still run.
    if (linksPageWanted(context.settings))
        upload->writeLinksPage(sourcePath);
    watcher.watch(std::move(upload));
}

} // namespace quarvel::ui
