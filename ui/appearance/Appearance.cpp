#include "appearance/Appearance.h"

#include "AppContext.h"
#include "appearance/ColourBox.h"
#include "appearance/ColourNumber.h"
#include "appearance/SkinFiles.h"
#include "appearance/SkinnableWindow.h"
#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "windows/FrmOptions.h"
#include "windows/SettingsTab.h"

namespace quarvel::ui {

void restoreAppearance(SkinnableWindow& window)
{
    const SettingsStore& settings = window.context().settings;
    const bool stretch =
        toBoolean(settings.ReadSetting(QStringLiteral("StretchSkin"), false), false);
    window.setBackgroundPicture(loadPicture(settings.ReadSetting(QStringLiteral("Skin"), "")),
                                stretch);

    // The dialog's load, on this first use, takes the picture into its preview.
    SettingsTab& preview = *window.optionsDialog().settingsTab;
    preview.Picture2->setColourNumber(
        toColourNumber(settings.ReadSetting(QStringLiteral("FontColour"), kBlack), kBlack));
    preview.Picture1->setColourNumber(toColourNumber(
        settings.ReadSetting(QStringLiteral("ButtonColour"), kButtonFace), kButtonFace));
    ApplyColours(window);
}

void ApplyColours(SkinnableWindow& window)
{
    const SettingsTab& preview = *window.optionsDialog().settingsTab;
    window.setCaptionColour(preview.Picture2->colourNumber());
    window.setButtonColour(preview.Picture1->colourNumber());
}

} // namespace quarvel::ui
