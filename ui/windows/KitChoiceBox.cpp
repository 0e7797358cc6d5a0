/*
 * Offers the choice of rebuild programs as a captioned list and moves it between the list and the
 * settings store. Each item carries its stored word as data: load looks the item up by that word
 * and save parses it back, so the shown text never reaches the store. Until load runs, the list
 * stands on its first item.
 */
#include "ui/windows/KitChoiceBox.h"

#include "settings/KitChoiceWords.h"
#include "settings/SettingsStore.h"
#include "ui/windows/ChoiceRow.h"

#include <QComboBox>

namespace quarvel::ui {
namespace {

// shown is only for the eye and is read as Latin-1; a new choice also needs a word from
// kitChoiceWord that parseKitChoice reads back.
struct KitItem
{
    core::KitChoice choice;
    const char* shown;
};

constexpr KitItem kKitItems[] = {{core::KitChoice::Windows, "Windows"},
                                 {core::KitChoice::Linux, "Linux"},
                                 {core::KitChoice::Both, "both"}};

} // namespace

KitChoiceBox::KitChoiceBox(settings::SettingsStore& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    const ChoiceRow row = addChoiceRow(
        *this, "lblKitPrograms", QStringLiteral("Rebuild kit for:"), "cboKitPrograms",
        QStringLiteral("The rebuild programs that travel with the chunks: for recipients on "
                       "Windows, on Linux, or both"));
    lblKitPrograms = row.caption;
    cboKitPrograms = row.list;
    for (const KitItem& item : kKitItems)
        cboKitPrograms->addItem(QString::fromLatin1(item.shown),
                                settings::kitChoiceWord(item.choice));
}

// An unreadable stored word shows "both", which leaves no recipient without
// a program; saving then stores it.
void KitChoiceBox::load()
{
    const core::KitChoice choice = m_settings.read(settings::key::kKitPrograms).value;
    cboKitPrograms->setCurrentIndex(cboKitPrograms->findData(settings::kitChoiceWord(choice)));
}

void KitChoiceBox::save()
{
    // A word that does not parse is stored as Both.
    m_settings.write(settings::key::kKitPrograms,
                     settings::parseKitChoice(cboKitPrograms->currentData().toString())
                         .value_or(core::KitChoice::Both));
}

} // namespace quarvel::ui
