#pragma once

#include <QFile>
#include <QString>

#include <string>

namespace quarvel::ui {

// File names cross to core as core/FileOps.h spells them: QFile::encodeName
// gives the bytes the file system holds (the locale's encoding, UTF-8 on
// current desktops; a name read from disk that is not valid in it keeps its
// bytes), and decodeName turns them back into the same QString.
inline std::string toNativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

inline QString fromNativePath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace quarvel::ui
