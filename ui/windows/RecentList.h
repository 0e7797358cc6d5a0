#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QCompleter;
class QLineEdit;
class QStringListModel;

namespace quarvel::ui {

// The recent entries of a text box: offered as completions while typing, and
// all of them by the arrow at the box's right end, which keeps the window's
// fixed layout. Picking one hands it to chosen.
class RecentList : public QObject
{
    Q_OBJECT

public:
    RecentList(QLineEdit& box, std::function<void(const QString&)> chosen);

    void setEntries(const QStringList& entries);
    QStringList entries() const;
    // The arrow's action, named "recent", disabled while there is no entry.
    QAction* showAllAction() const { return m_showAll; }
    QCompleter* completer() const { return m_completer; }

private:
    void showAll();

    QLineEdit& m_box;
    QStringListModel* m_model;
    QCompleter* m_completer;
    QAction* m_showAll;
};

} // namespace quarvel::ui
