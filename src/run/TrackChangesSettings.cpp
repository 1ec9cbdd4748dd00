// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/TrackChangesSettings.h"

#include "core/ErrorReport.h"
#include "core/StoredSettings.h"
#include "run/RunContext.h"

namespace orv::run {

bool TrackChangesSetting()
{
    // A core::Failure while the stored value is read, such as for a value that is no Boolean,
    // counts as off.
    try {
        return core::Stored::TrackChanges.boolean();
    } catch (const core::Failure &) {
        return false;
    }
}

void SaveTrackChangesSetting(bool on)
{
    core::Stored::TrackChanges.save(on);
}

QString AuthorSetting()
{
    return core::Stored::Author.text();
}

void SaveAuthorSetting(const QString &author)
{
    core::Stored::Author.save(author);
}

QString RevisionAuthor(const QString &given)
{
    // Surrounding spaces are dropped before each test, so a given name of only spaces falls
    // through to the stored one, and a stored " Ed " gives "Ed".
    if (!given.trimmed().isEmpty())
        return given.trimmed();
    const QString stored = AuthorSetting().trimmed();
    return stored.isEmpty() ? RunContext::defaultAuthor() : stored;
}

} // namespace orv::run
