// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The stored settings of corrections as tracked changes, shared by the window and orvanite-batch.
namespace orv::run {

// "TrackChanges": whether the window marks corrections as tracked changes ("True"/"False",
// default "False"). A stored value that is no Boolean counts as "False".
bool TrackChangesSetting();
void SaveTrackChangesSetting(bool on);

// "Author": the name tracked changes are recorded under ("" when not set), as the user typed it.
QString AuthorSetting();
void SaveAuthorSetting(const QString &author);

// The author of the tracked changes: given (from the command line) when not empty, else the
// "Author" setting when not empty, else "Orvanite".
QString RevisionAuthor(const QString &given = QString());

} // namespace orv::run
