/*
 * Shows one directory as a tree between its ancestors and its subfolders, and opens another when
 * an entry is activated. Each opening goes through setPath, which rebuilds the whole tree. The
 * entries carry their full path under kPathRole, and lookups go by that path, not by the visible
 * name.
 */
#include "ui/windows/DirectoryList.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidgetItemIterator>

namespace quarvel::ui {
namespace {

constexpr int kPathRole = Qt::UserRole;

} // namespace

DirectoryList::DirectoryList(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(12);
    setColumnCount(1);
    // Opening rebuilds the list, so it waits until the view has finished
    // with the activated entry.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // The path is copied out first, since the queued setPath deletes this item when it clears
        // the list.
        const QString target = item->data(0, kPathRole).toString();
        QMetaObject::invokeMethod(
            this, [this, target] { setPath(target); }, Qt::QueuedConnection);
    });
}

bool DirectoryList::setPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir() || !info.isReadable())
        return false;
    const QDir directory(QDir::cleanPath(info.absoluteFilePath()));
    const QStringList subfolders =
        directory.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);

    m_path = directory.path();
    clear();
    QStringList ancestors;
    // Climbs to the root and prepends each step, so the list runs from the top down:
    // "/srv/data/in" gives "/", "/srv", "/srv/data".
    for (QDir up = directory; !up.isRoot() && up.cdUp();)
        ancestors.prepend(up.path());
    QTreeWidgetItem* above = nullptr;
    for (const QString& ancestor : ancestors)
        above = addEntry(above, ancestor, QDir(ancestor).dirName(), true);
    QTreeWidgetItem* current = addEntry(above, m_path, directory.dirName(), true);
    for (const QString& subfolder : subfolders)
        addEntry(current, directory.filePath(subfolder), subfolder, false);
    expandAll();
    setCurrentItem(current);
    return true;
}

QString DirectoryList::highlightedPath() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? m_path : selected.first()->data(0, kPathRole).toString();
}

void DirectoryList::highlight(const QString& path)
{
    for (QTreeWidgetItemIterator entry(this); *entry; ++entry) {
        // The comparison is exact, so a path written with a trailing separator finds nothing and
        // the highlight stays.
        if ((*entry)->data(0, kPathRole).toString() == path) {
            setCurrentItem(*entry);
            return;
        }
    }
}

QTreeWidgetItem* DirectoryList::addEntry(QTreeWidgetItem* above, const QString& path,
                                         const QString& name, bool open)
{
    auto* item = above ? new QTreeWidgetItem(above) : new QTreeWidgetItem(this);
    // The root has no directory name, so its path is shown instead.
    item->setText(0, name.isEmpty() ? path : name);
    item->setData(0, kPathRole, path);
    item->setIcon(0, style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirIcon));
    return item;
}

} // namespace quarvel::ui
