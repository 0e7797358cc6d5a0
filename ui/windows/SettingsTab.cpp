/*
 * Builds a settings page that edits a preview of a window's background picture and colours, then
 * applies and stores it. takeFromMainWindow fills the controls, and the skin button, colour
 * buttons and Reset change them. applyToMainWindow reads them back, updates the window and writes
 * the settings. The picked file's path is kept in the window rather than on the page, and
 * storeSkin weighs it against m_skinCleared to decide what happens to the stored skin.
 */
#include "ui/windows/SettingsTab.h"

#include "settings/SettingValues.h"
#include "settings/SettingsStore.h"
#include "ui/AppContext.h"
#include "ui/appearance/Appearance.h"
#include "ui/appearance/ColourBox.h"
#include "ui/appearance/ColourNumber.h"
#include "ui/appearance/SkinFiles.h"
#include "ui/appearance/SkinnableWindow.h"
#include "ui/desktop/MessageTexts.h"
#include "ui/desktop/UiServices.h"
#include "ui/windows/Fonts.h"
#include "ui/windows/KitChoiceBox.h"
#include "ui/windows/PlaceControl.h"
#include "ui/windows/RecoveryChoiceBox.h"
#include "ui/windows/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace quarvel::ui {
namespace {

const QString kSkinDialogTitle = QStringLiteral("Select graphics file to apply as a skin");
const QString kSkinDialogFilter =
    QStringLiteral("All files (*);;Bitmap files (*.bmp);;Jpeg files (*.jpg);;"
                   "Graphics Interchange Format (*.gif)");

QFrame* frame(QWidget* parent, const char* name, QRect place)
{
    auto* shape = placeControl(new QFrame(parent), name, place);
    shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    return shape;
}

QPushButton* captionButton(QWidget* parent, const char* name, const QString& caption,
                           const QString& tooltip, QRect place)
{
    auto* button = placeControl(new QPushButton(caption, parent), name, place);
    button->setFont(captionFont());
    button->setToolTip(tooltip);
    // Qt makes push buttons inside a QDialog auto-default, so without this Enter could press the
    // focused one instead of the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

ColourBox* colourBox(QWidget* parent, const char* name, const QString& tooltip, QRect place)
{
    auto* box = placeControl(new ColourBox(parent), name, place);
    box->setToolTip(tooltip);
    return box;
}

} // namespace

SettingsTab::SettingsTab(SkinnableWindow& window, QPoint pageOrigin, QWidget* parent)
    : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("SettingsTab"));
    // Must run before the connections, which dereference the button pointers it sets.
    createControls(pageOrigin);
    connect(btnSkin, &QPushButton::clicked, this, &SettingsTab::btnSkin_Click);
    connect(btnFontColour, &QPushButton::clicked, this, [this] { chooseColourFor(*Picture2); });
    connect(btnButtonTextColour, &QPushButton::clicked, this,
            [this] { chooseColourFor(*Picture1); });
}

void SettingsTab::createControls(QPoint pageOrigin)
{
    const auto onPage = [pageOrigin](int left, int top, int width, int height) {
        // Converts to pixels first, then shifts from tab control to page coordinates. With a
        // pageOrigin of (4, 24), Shape2's 120, 600 twips become pixel (8, 40) and land at (4, 16).
        return twipsRect(left, top, width, height).translated(-pageOrigin);
    };
    // Each frame is created before the controls inside it, because Qt stacks later siblings on
    // top; created afterwards, it would lie over them and take their clicks.
    Shape2 = frame(this, "Shape2", onPage(120, 600, 3135, 2535));
    Image1 = placeControl(new QLabel(this), "Image1", onPage(240, 720, 2895, 1815));
    Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The label stretches the picture to its own size whatever chkFitSkin says, so the preview
    // does not show the effect of "Resize".
    Image1->setScaledContents(true);
    Image1->setToolTip(QStringLiteral("Preview of the currently selected background image.  "
                                      "Change the image with the SKIN button."));
    chkFitSkin = placeControl(new QCheckBox(QStringLiteral("Resize"), this), "chkFitSkin",
                              onPage(240, 2640, 975, 285));
    chkFitSkin->setFont(captionFont());
    chkFitSkin->setToolTip(QStringLiteral("Resizes the background image to fit (shrink to fit)"));
    btnSkin = captionButton(this, "btnSkin", QStringLiteral("Skin"),
                            QStringLiteral("Allows you to select a background image"),
                            onPage(2280, 2640, 855, 375));

    Shape1 = frame(this, "Shape1", onPage(3360, 600, 2055, 2535));
    Picture2 =
        colourBox(this, "Picture2", QStringLiteral("Preview of the currently selected font colour"),
                  onPage(3480, 720, 375, 375));
    btnFontColour = captionButton(this, "btnFontColour", QStringLiteral("Font colour"),
                                  QStringLiteral("Allows you to select the font colour"),
                                  onPage(3960, 720, 1335, 375));
    Picture1 = colourBox(this, "Picture1",
                         QStringLiteral("Preview of the currently selected button colour"),
                         onPage(3480, 1200, 375, 375));
    Picture1->setColourNumber(kButtonFace);
    btnButtonTextColour = captionButton(this, "btnButtonTextColour", QStringLiteral("Btn colour"),
                                        QStringLiteral("Allows you to select the button colour"),
                                        onPage(3960, 1200, 1335, 375));
    // This box and the recovery box get the settings store directly; takeFromMainWindow, Reset and
    // applyToMainWindow do not touch them.
    kitChoice = placeControl(new KitChoiceBox(m_window.context().settings, this), "kitChoice",
                             onPage(120, 3240, 3135, 315));
    recoveryChoice = placeControl(new RecoveryChoiceBox(m_window.context().settings, this),
                                  "recoveryChoice", onPage(3360, 3240, 2055, 315));
}

void SettingsTab::takeFromMainWindow()
{
    Image1->setPixmap(m_window.backgroundPicture());
    Picture1->setColourNumber(m_window.buttonColour());
    Picture2->setColourNumber(m_window.captionColour());
    if (m_window.backgroundStretched())
        chkFitSkin->setChecked(true);
}

void SettingsTab::btnSkin_Click()
{
    m_window.setCommonDialogFolder(m_window.skinsFolder());
    const auto chosen = m_window.context().services.chooseFileToOpen(
        this, kSkinDialogTitle, kSkinDialogFilter, m_window.skinsFolder());
    // A dismissed dialog leaves the preview, the earlier pick and m_skinCleared as they were.
    if (!chosen)
        return;
    const auto picture = loadPicture(*chosen);
    if (!picture) {
        m_window.context().services.showMessage(
            this,
            QStringLiteral("The picture cannot be shown:") + kNewLine +
                QString::fromStdString(picture.error().describe()),
            QStringLiteral("Skin"), MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // A load can succeed and still give an empty picture; that is dropped without a message,
    // before any state changes.
    if (picture.value().isNull())
        return;
    // Preview, path and flag change together, only after both checks, so the stored file matches
    // the picture shown. Dropping the flag lets a pick made after Reset win over it.
    Image1->setPixmap(picture.value());
    m_window.setChosenSkinFile(*chosen);
    m_skinCleared = false;
}

void SettingsTab::chooseColourFor(ColourBox& box)
{
    // Without a chosen colour the box keeps its number.
    if (const auto chosen = m_window.context().services.chooseColour(this))
        box.setColourNumber(numberFromColour(*chosen));
}

void SettingsTab::Reset()
{
    Image1->setPixmap(QPixmap());
    Picture2->setColourNumber(kBlack);
    Picture1->setColourNumber(kButtonFace);
    // An empty preview alone would not reach the store, since storeSkin looks at this flag and the
    // picked path, not at Image1.
    m_skinCleared = true;
}

void SettingsTab::applyToMainWindow()
{
    // Has to come before the stretch setting is written, because that value is read back from the
    // window and not from the check box.
    m_window.setBackgroundPicture(Image1->pixmap(), chkFitSkin->isChecked());
    ApplyColours(m_window);
    settings::SettingsStore& settings = m_window.context().settings;
    settings.write(settings::key::kStretchSkin, m_window.backgroundStretched());
    storeSkin();
    settings.write(settings::key::kFontColour, Picture2->colourNumber());
    settings.write(settings::key::kButtonColour, Picture1->colourNumber());
}

// "Skin" names the picture's copy in the skins folder. After a Reset it is
// emptied, and the earlier pick forgotten, so the picture stays away at the
// next start; with nothing picked it stays as stored.
void SettingsTab::storeSkin()
{
    settings::SettingsStore& settings = m_window.context().settings;
    const QString chosen = m_window.chosenSkinFile();
    if (m_skinCleared) {
        settings.write(settings::key::kSkin, QString());
        // Since the flag is dropped next, a path left here would be copied and stored again by the
        // following apply. With both cleared, that apply finds no pick and leaves the empty entry
        // alone.
        m_window.setChosenSkinFile(QString());
        m_skinCleared = false;
        return;
    }
    if (chosen.isEmpty())
        return;
    // The pick is kept after success and failure alike, so each later apply copies it again, which
    // also retries a failed copy. On failure the stored name is unchanged, though the window
    // already shows the new picture.
    if (const auto copy = copyIntoSkinsFolder(chosen, m_window.skinsFolder())) {
        settings.write(settings::key::kSkin, *copy);
        return;
    }
    m_window.context().services.showMessage(
        this,
        QStringLiteral("The picture %1 could not be copied into the skins folder %2, so it will "
                       "not be shown at the next start.")
            .arg(chosen, m_window.skinsFolder()),
        QStringLiteral("Skin"), MessageIcon::Exclamation, MessageButtons::Ok);
}

} // namespace quarvel::ui
