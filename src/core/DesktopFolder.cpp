// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DesktopFolder.h"

#include "core/ErrorReport.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace orv::core {

QString DesktopFolderFrom(const QString &location)
{
    if (location.isEmpty())
        throw Failure(QStringLiteral("The desktop folder could not be found"));
    return location + u'/';
}

QString GetDesktopFolder()
{
    // A fresh account may have no desktop folder (none is made until a desktop session makes one):
    // results then go to the home folder, which always exists, rather than to a folder that does not.
    QString location = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (location.isEmpty() || !QFileInfo(location).isDir())
        location = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return DesktopFolderFrom(location);
}

} // namespace orv::core
