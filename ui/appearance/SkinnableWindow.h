#pragma once

#include <QPixmap>
#include <QString>

#include <cstdint>

namespace quarvel::ui {

struct AppContext;
class frmOptions;

// What the appearance code and the options dialog's "Settings" page need of
// the main window: its picture, its two colours, the skins folder and the
// picture last picked. Colours are colour numbers (see ColourNumber.h).
class SkinnableWindow
{
public:
    virtual ~SkinnableWindow() = default;

    virtual AppContext& context() = 0;
    // The one options dialog, created hidden when there is none; it holds
    // the working copy of the appearance.
    virtual frmOptions& optionsDialog() = 0;

    // Lays picture over the whole window, behind every control: scaled to
    // the window without keeping its proportions when stretch is on,
    // otherwise at its own size and cut off by the window's edges.
    virtual void setBackgroundPicture(const QPixmap& picture, bool stretch) = 0;
    virtual QPixmap backgroundPicture() const = 0;
    virtual bool backgroundStretched() const = 0;
    virtual void setCaptionColour(std::int32_t colour) = 0;
    virtual std::int32_t captionColour() const = 0;
    virtual void setButtonColour(std::int32_t colour) = 0;
    virtual std::int32_t buttonColour() const = 0;

    virtual QString skinsFolder() const = 0;
    // The picture last picked with the "Skin" button; it outlives the
    // options dialog, for the rest of the run.
    virtual QString chosenSkinFile() const = 0;
    virtual void setChosenSkinFile(const QString& path) = 0;
    // The folder the next file dialog opens in: the picture dialog and the
    // file dialog share it, as both use the one common dialog.
    virtual void setCommonDialogFolder(const QString& folder) = 0;
};

} // namespace quarvel::ui
