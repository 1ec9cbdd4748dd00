#pragma once

#include <QString>

namespace orv {

// The user's desktop folder followed by "/". Throws Failure when the desktop has no location.
QString GetDesktopFolder();

// The same rule for a given location: "" has no folder (Failure), anything else gets "/" appended.
QString DesktopFolderFrom(const QString &location);

} // namespace orv
