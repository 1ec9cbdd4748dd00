// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunSummary.h"

namespace orv::run {

namespace {
// Puts the count before the singular or plural wording: counted(1, ...) gives "1 correction",
// counted(0, ...) gives "0 corrections".
QString counted(int count, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}
} // namespace

void RunSummary::count(const DocumentEvent &event)
{
    using Outcome = DocumentEvent::Outcome;
    switch (event.outcome) {
    case Outcome::Saved: ++saved; break;
    case Outcome::Checked: ++checked; break;
    // Skipped and SaveFailed documents both count as failed.
    case Outcome::Skipped:
    case Outcome::SaveFailed: ++failed; break;
    case Outcome::Cancelled: ++cancelled; break;
    }
}

void RunSummary::count(const SuspectWordEvent &event)
{
    using Outcome = SuspectWordEvent::Outcome;
    switch (event.outcome) {
    // Replaced and BoundSkipped add the number of places changed, not one, so a replace-all that
    // changed 4 places adds 4.
    case Outcome::Replaced:
    case Outcome::BoundSkipped: corrections += event.places; break;
    // Each of these adds one word left alone, whatever its places.
    case Outcome::Ignored:
    case Outcome::LeftAlone:
    case Outcome::Unchanged:
    case Outcome::ReplaceFailed: ++leftAlone; break;
    // These three add to no count.
    case Outcome::NotFound:  // an earlier replace-all of this document took it
    case Outcome::KnownWord: // not misspelt after all
    case Outcome::Cancelled: break;
    }
}

QString RunSummary::doneText() const
{
    QStringList documents;
    // The saved count also shows when nothing was checked, so a run that saved nothing still reads
    // "0 documents saved".
    if (saved > 0 || checked == 0)
        documents << counted(saved, QStringLiteral("document saved"), QStringLiteral("documents saved"));
    if (checked > 0)
        documents << counted(checked, QStringLiteral("document checked"), QStringLiteral("documents checked"));
    if (failed > 0)
        documents << QStringLiteral("%1 failed").arg(failed);
    if (cancelled > 0)
        documents << QStringLiteral("%1 cancelled").arg(cancelled);
    // With saved 5, failed 1, corrections 50 and leftAlone 3 this gives "Done. 5 documents saved,
    // 1 failed; 50 corrections, 3 words left alone."
    return QStringLiteral("Done. %1; %2, %3.")
        .arg(documents.join(QStringLiteral(", ")),
             counted(corrections, QStringLiteral("correction"), QStringLiteral("corrections")),
             counted(leftAlone, QStringLiteral("word left alone"), QStringLiteral("words left alone")));
}

} // namespace orv::run
