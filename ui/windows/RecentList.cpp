/*
 * Feeds one string list to a completer on the text box: typing filters it, and the arrow action
 * opens it unfiltered. setEntries replaces the list and enables the arrow when there is something
 * to show; picking an entry calls chosen.
 */
#include "ui/windows/RecentList.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QLineEdit>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>

#include <algorithm>

namespace quarvel::ui {

// The box is the parent of this object, which in turn owns the model and the completer, so they
// all go with the box.
RecentList::RecentList(QLineEdit& box, std::function<void(const QString&)> chosen)
    : QObject(&box), m_box(box), m_model(new QStringListModel(this)),
      m_completer(new QCompleter(m_model, this))
{
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    // A folder's own name, typed, finds its path.
    m_completer->setFilterMode(Qt::MatchContains);
    m_completer->setMaxVisibleItems(10);
    // Long paths keep their start and their own name.
    m_completer->popup()->setTextElideMode(Qt::ElideMiddle);
    box.setCompleter(m_completer);
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            [chosen = std::move(chosen)](const QString& entry) { chosen(entry); });

    m_showAll =
        box.addAction(box.style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_showAll->setObjectName(QStringLiteral("recent"));
    m_showAll->setToolTip(QStringLiteral("Recently used"));
    m_showAll->setEnabled(false);
    connect(m_showAll, &QAction::triggered, this, &RecentList::showAll);
}

void RecentList::setEntries(const QStringList& entries)
{
    m_model->setStringList(entries);
    m_showAll->setEnabled(!entries.isEmpty());
}

QStringList RecentList::entries() const
{
    return m_model->stringList();
}

void RecentList::showAll()
{
    m_box.setFocus();
    // An empty prefix matches every entry; otherwise text typed before could still filter the
    // list.
    m_completer->setCompletionPrefix(QString());
    // As wide as the longest entry needs, within the screen.
    const QAbstractItemView& list = *m_completer->popup();
    const int wanted = list.sizeHintForColumn(0) + list.frameWidth() * 2 + 24;
    const int widest = m_box.screen()->availableGeometry().width() / 2;
    // With a box 300 wide, a wanted width of 1200 and a screen of 1920, the list is 960 wide; a
    // wanted width of 200 gives 300.
    m_completer->complete(
        QRect(0, 0, std::max(m_box.width(), std::min(wanted, widest)), m_box.height()));
}

} // namespace quarvel::ui
