#include "run/TrackChangesSettings.h"

#include "core/ErrorReport.h"
#include "core/Settings.h"
#include "run/RunInterfaces.h"

namespace orv::run {

bool TrackChangesSetting()
{
    try {
        return ToBoolean(GetSetting(QStringLiteral("TrackChanges"), QStringLiteral("False")));
    } catch (const Failure &) {
        return false;
    }
}

void SaveTrackChangesSetting(bool on)
{
    SaveSetting(QStringLiteral("TrackChanges"), BoolText(on));
}

QString RevisionAuthor(const QString &given)
{
    if (!given.trimmed().isEmpty())
        return given.trimmed();
    const QString stored = GetSetting(QStringLiteral("Author"), QString()).trimmed();
    return stored.isEmpty() ? RunOptions::defaultRevisionAuthor() : stored;
}

} // namespace orv::run
