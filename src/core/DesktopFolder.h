// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orv::core {

// The user's desktop folder (the XDG one) followed by "/", or the home folder followed by "/" when
// there is no desktop folder. Throws Failure when neither has a location.
QString GetDesktopFolder();

// The same rule for a given location: "" has no folder (Failure), anything else gets "/" appended.
QString DesktopFolderFrom(const QString &location);

} // namespace orv::core
