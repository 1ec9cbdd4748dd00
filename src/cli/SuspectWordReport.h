// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/RunInterfaces.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace orv::cli {

// One row of the report: one occurrence of a suspect word, or a whole document that failed or was
// skipped (then word and suggestions are empty).
struct ReportRow
{
    QString document;
    QString word;
    QStringList suggestions;
    QString correction; // the chosen correction, "" when none was applied
    // replaced, not-found, unchanged, left-alone, replace-failed, bound-skipped, ignored, known-word,
    // cancelled; for a whole document: failed, skipped
    QString outcome;
    QString reason;     // why no correction was applied, or why the document failed; "" when one was
    QString language;   // the dictionary the word was checked with
    int places = 0;     // how many places the correction changed in the document
    // For left-alone: the rule's reason (reason holds its text, "left: a name", ...).
    correction::AutomaticChoice::Left left = correction::AutomaticChoice::Left::None;

    static ReportRow fromEvent(const run::SuspectWordEvent &event);
    // The row of a file that was not checked at all: outcome "skipped", no word.
    static ReportRow skipped(const QString &document, const QString &reason);
    // The row of a document that could not be checked or saved: outcome "failed", no word.
    static ReportRow failed(const QString &document, const QString &reason);
};

// One column of the report: its name (the CSV header, the JSON key) and its value in a row. A JSON
// value, so that one definition serves every format: a string, an array of strings (joined by "|"
// in CSV), null (empty in CSV) or a whole number.
struct ReportColumn
{
    QString name;
    QJsonValue (*value)(const ReportRow &row);
};

// The report's columns in order: the one place that defines them. A new column is a member of
// ReportRow and an entry here.
const std::vector<ReportColumn> &ReportColumns();

// The report's file format, chosen by the file name: JSON (an array) for ".json", JSON Lines (one
// object a line) for ".jsonl", CSV otherwise (also for "-", standard output); any letter case.
enum class ReportFormat { Csv, Json, JsonLines };
ReportFormat ReportFormatFor(const QString &path);

// The pieces a report file is made of, written one after another as the run goes:
//   opening, then each row (rowSeparator between two rows), then closing.
// CSV after RFC 4180: a header line, CRLF line ends, fields quoted when they hold a comma, a quote, CR
// or LF (quotes doubled). JSON: an array with one compact object a line. JSON Lines: one object a
// line, nothing around them.
struct ReportEncoding
{
    static QByteArray opening(ReportFormat format);
    static QByteArray rowSeparator(ReportFormat format);
    static QByteArray row(ReportFormat format, const ReportRow &row);
    static QByteArray closing(ReportFormat format, bool anyRow);
};

// A whole report in one piece (for small reports and tests).
QByteArray EncodeReport(ReportFormat format, const QList<ReportRow> &rows);

// What an existing report holds, as far as it is complete: the documents it has rows for, and how
// many of its bytes to keep so that more rows can be appended (a torn last row and a JSON array's
// closing bracket are cut off).
struct ReadReport
{
    QStringList documents; // in the order of their first row, each once
    qint64 keepBytes = 0;
    int rows = 0;
};

// Reads a report written in format. Throws core::Failure (naming no file) when the bytes are not a
// report of this program in that format, or its columns are not today's.
ReadReport ReadReportBytes(ReportFormat format, const QByteArray &bytes);

} // namespace orv::cli
