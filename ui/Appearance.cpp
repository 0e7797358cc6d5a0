/*
 * Paints the main window from the stored settings. The font and button colours pass through the
 * options dialog's two colour boxes: restoreAppearance fills these from the store and ApplyColours
 * reads them back, so a box must hold its colour before ApplyColours runs. The picture goes to the
 * window's Image1 label without that detour.
 */
#include "Appearance.h"

#include "ColourBox.h"
#include "ColourNumber.h"
#include "ControlColours.h"
#include "Form1.h"
#include "FrmOptions.h"
#include "SettingValues.h"
#include "SettingsStore.h"
#include "SettingsTab.h"
#include "SkinFiles.h"

#include <QLabel>
#include <QPushButton>

namespace quarvel::ui {

void restoreAppearance(Form1& form)
{
    const SettingsStore& settings = form.context().settings;
    const bool stretch =
        toBoolean(settings.ReadSetting(QStringLiteral("StretchSkin"), false), false);
    // Comes before optionsDialog.get(), whose first use takes over the window's picture; the other
    // way round the preview would miss it.
    setBackgroundPicture(form, loadPicture(settings.ReadSetting(QStringLiteral("Skin"), "")),
                         stretch);

    // The dialog's load, on this first use, takes the picture into its preview.
    SettingsTab& preview = *form.optionsDialog.get().settingsTab;
    preview.Picture2->setColourNumber(
        toColourNumber(settings.ReadSetting(QStringLiteral("FontColour"), kBlack), kBlack));
    preview.Picture1->setColourNumber(toColourNumber(
        settings.ReadSetting(QStringLiteral("ButtonColour"), kButtonFace), kButtonFace));
    ApplyColours(form);
}

void ApplyColours(Form1& form)
{
    const SettingsTab& preview = *form.optionsDialog.get().settingsTab;
    for (QLabel* label :
         {form.Label1, form.Label2, form.Label3, form.Label4, form.Label5, form.XLoopLabel})
        setForeColour(*label, preview.Picture2->colourNumber());
    for (QPushButton* button :
         {form.btnAbout, form.BtnBrowse, form.BtnBrowse2, form.BtnCancel, form.btnOptions,
          form.btnSelectFile, form.btnSetWorkingDirectory, form.btnSlicefile, form.btnSplicefile})
        setBackColour(*button, preview.Picture1->colourNumber());
}

void setBackgroundPicture(Form1& form, const QPixmap& picture, bool stretch)
{
    // The window's size is read once, at this call; scaled contents fill the label, so this
    // geometry decides how far the picture stretches.
    form.Image1->setGeometry(0, 0, form.width(), form.height());
    form.Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form.Image1->setScaledContents(stretch);
    form.Image1->setPixmap(picture);
    form.Image1->lower();
}

} // namespace quarvel::ui
