#pragma once

#include <QFile>
#include <QString>

#include <string>

namespace quarvel::ui {

// File names cross to core in the file system's own encoding.
inline std::string toNativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

inline QString fromNativePath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace quarvel::ui
