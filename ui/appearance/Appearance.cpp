#include "ui/appearance/Appearance.h"

#include "settings/SettingsStore.h"
#include "ui/AppContext.h"
#include "ui/appearance/ColourBox.h"
#include "ui/appearance/ColourNumber.h"
#include "ui/appearance/SkinFiles.h"
#include "ui/appearance/SkinnableWindow.h"
#include "ui/windows/FrmOptions.h"
#include "ui/windows/SettingsTab.h"

namespace quarvel::ui {

void restoreAppearance(SkinnableWindow& window)
{
    const settings::SettingsStore& settings = window.context().settings;
    const bool stretch = settings.read(settings::key::kStretchSkin);
    // A stored picture that is gone or unreadable starts the window without one.
    const auto picture = loadPicture(settings.read(settings::key::kSkin));
    window.setBackgroundPicture(picture ? picture.value() : QPixmap(), stretch);

    // The dialog's load, on this first use, takes the picture into its preview.
    SettingsTab& preview = *window.optionsDialog().settingsTab;
    preview.Picture2->setColourNumber(settings.read(settings::key::kFontColour));
    preview.Picture1->setColourNumber(settings.read(settings::key::kButtonColour));
    ApplyColours(window);
}

void ApplyColours(SkinnableWindow& window)
{
    const SettingsTab& preview = *window.optionsDialog().settingsTab;
    window.setCaptionColour(preview.Picture2->colourNumber());
    window.setButtonColour(preview.Picture1->colourNumber());
}

} // namespace quarvel::ui
