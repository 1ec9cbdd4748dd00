// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/RunInterfaces.h"
#include "word/DocumentSession.h"

#include <QHash>
#include <QString>

#include <optional>

namespace orv::run {

// What the run remembers of its corrections: the Change All and Ignore All answers for the rest of
// the run, and per document which replace-alls already went through, so that each runs once there.
// Everything is held per word and language: "le" in French is not "le" in English.
class CorrectionMemory
{
public:
    // What one replace-all did in this document.
    struct ReplaceAllDone
    {
        int placesChanged = 0;
        word::SkippedPlaces skipped;
    };

    // A new document: what was done in the last one no longer counts; the run's answers do.
    void startDocument();

    // Change All (the correction) or Ignore All (IgnoreMarker()) of word, exactly as it stands in
    // the text, for the rest of the run.
    void rememberForRun(const QString &language, const QString &word, const QString &answer);
    std::optional<QString> answerForRun(const QString &language, const QString &word) const;

    // The outcome of the replace-all a Change All of word ran in this document: its later
    // occurrences here were handled by it.
    void changedAllHere(const QString &language, const QString &word, SuspectWordEvent::Outcome outcome);
    std::optional<SuspectWordEvent::Outcome> changeAllHere(const QString &language, const QString &word) const;

    // Matching ignores letter case, so "Teh" and "teh" with the same correction (taken in the
    // suspect word's lower form) are one replace-all: once it went through in this document, the
    // same one again would search the whole document and change nothing.
    std::optional<ReplaceAllDone> replacedHere(const QString &language, const QString &word,
                                               const QString &lowerForm) const;
    void replaced(const QString &language, const QString &word, const QString &lowerForm, ReplaceAllDone done);

private:
    static QString key(const QString &language, const QString &word) { return language + QChar(u'\n') + word; }
    static QString replaceAllKey(const QString &language, const QString &word, const QString &lowerForm);

    QHash<QString, QString> m_answerForRun;
    QHash<QString, SuspectWordEvent::Outcome> m_changeAllHere;
    QHash<QString, ReplaceAllDone> m_replacedHere;
};

} // namespace orv::run
