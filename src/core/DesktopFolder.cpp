#include "core/DesktopFolder.h"

#include "core/ErrorReport.h"

#include <QStandardPaths>

namespace orv {

QString DesktopFolderFrom(const QString &location)
{
    if (location.isEmpty())
        throw Failure(QStringLiteral("The desktop folder could not be found"));
    return location + u'/';
}

QString GetDesktopFolder()
{
    return DesktopFolderFrom(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

} // namespace orv
