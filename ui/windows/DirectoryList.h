#pragma once

#include <QTreeWidget>

namespace quarvel::ui {

// A directory list: the open directory with the folders above it, and its
// subfolders below. Activating an entry (double-click or Enter) opens it; a
// single click only highlights it.
class DirectoryList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit DirectoryList(QWidget* parent = nullptr);

    // The open directory: an absolute path, without a trailing separator
    // except for the root "/".
    QString path() const { return m_path; }
    // Opens the directory; false, with nothing changed, when it cannot be
    // opened.
    bool setPath(const QString& path);
    // The highlighted directory, which is the open one until the user
    // highlights another entry.
    QString highlightedPath() const;
    // Highlights the entry of path, when the list shows one.
    void highlight(const QString& path);

private:
    QTreeWidgetItem* addEntry(QTreeWidgetItem* above, const QString& path, const QString& name,
                              bool open);

    QString m_path;
};

} // namespace quarvel::ui
