#pragma once

#include "run/RunInterfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orv::cli {

// One row of the report: one occurrence of a suspect word.
struct ReportRow
{
    QString document;
    QString word;
    QStringList suggestions;
    QString correction; // the chosen correction, "" when none was applied
    // replaced, not-found, unchanged, no-candidate, replace-failed, bound-skipped, ignored, known-word,
    // cancelled, skipped
    QString outcome;
    QString reason;     // why no correction was applied; "" when one was
    QString language;   // the dictionary the word was checked with
    int places = 0;     // how many places the correction changed in the document

    static ReportRow fromEvent(const run::SuspectWordEvent &event);
    // The row of a file that was not checked at all: outcome "skipped", no word.
    static ReportRow skipped(const QString &document, const QString &reason);
};

// The report's file format, chosen by the file name: JSON for ".json" (any letter case), CSV otherwise.
enum class ReportFormat { Csv, Json };
ReportFormat ReportFormatFor(const QString &path);

// CSV after RFC 4180: a header line, CRLF line ends, fields quoted when they hold a comma, a quote,
// CR or LF (quotes doubled). The suggestions are one field, separated by "|". The columns: document,
// word, suggestions, correction, outcome, reason, language, places.
QByteArray ReportCsv(const QList<ReportRow> &rows);

// A JSON array of objects with the keys document, word, suggestions (an array), correction (null when
// none), outcome, reason, language and places (a number).
QByteArray ReportJson(const QList<ReportRow> &rows);

// Writes the rows to path in the format its name selects, atomically (the old file stays until the new
// one is complete). Throws orv::Failure naming the file and the cause.
void WriteReport(const QString &path, const QList<ReportRow> &rows);

} // namespace orv::cli
