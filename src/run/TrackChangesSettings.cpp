// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/TrackChangesSettings.h"

#include "core/ErrorReport.h"
#include "core/Settings.h"
#include "run/RunContext.h"

namespace orv::run {

bool TrackChangesSetting()
{
    try {
        return core::ToBoolean(core::GetSetting(QStringLiteral("TrackChanges"), QStringLiteral("False")));
    } catch (const core::Failure &) {
        return false;
    }
}

void SaveTrackChangesSetting(bool on)
{
    core::SaveSetting(QStringLiteral("TrackChanges"), core::BoolText(on));
}

QString AuthorSetting()
{
    return core::GetSetting(QStringLiteral("Author"), QString());
}

void SaveAuthorSetting(const QString &author)
{
    core::SaveSetting(QStringLiteral("Author"), author);
}

QString RevisionAuthor(const QString &given)
{
    if (!given.trimmed().isEmpty())
        return given.trimmed();
    const QString stored = AuthorSetting().trimmed();
    return stored.isEmpty() ? RunContext::defaultAuthor() : stored;
}

} // namespace orv::run
