// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SuspectWordReport.h"

#include "core/ErrorReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace orv::cli {

namespace {

using Outcome = run::SuspectWordEvent::Outcome;

// The text of the outcome column. The empty string after the switch is reached only for a value
// outside the enum.
QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Replaced: return QStringLiteral("replaced");
    case Outcome::NotFound: return QStringLiteral("not-found");
    case Outcome::Unchanged: return QStringLiteral("unchanged");
    case Outcome::Ignored: return QStringLiteral("ignored");
    case Outcome::KnownWord: return QStringLiteral("known-word");
    case Outcome::ReplaceFailed: return QStringLiteral("replace-failed");
    case Outcome::BoundSkipped: return QStringLiteral("bound-skipped");
    case Outcome::LeftAlone: return QStringLiteral("left-alone");
    case Outcome::Cancelled: return QStringLiteral("cancelled");
    }
    return QString();
}

// Replaced, BoundSkipped and LeftAlone get no reason here, because fromEvent builds theirs from
// the event itself.
QString reasonFor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Replaced: return QString();
    case Outcome::NotFound: return QStringLiteral("no place was left to change: an earlier correction replaced the word");
    case Outcome::Unchanged: return QStringLiteral("the correction is the word itself");
    case Outcome::Ignored: return QStringLiteral("ignored");
    case Outcome::KnownWord: return QStringLiteral("the suggestions include the word itself");
    case Outcome::ReplaceFailed: return QStringLiteral("the correction could not be applied to the document");
    case Outcome::BoundSkipped: return QString();
    case Outcome::LeftAlone: return QString();
    case Outcome::Cancelled: return QStringLiteral("the run was cancelled");
    }
    return QString();
}

QString csvField(const QString &text)
{
    // A field is quoted only when it holds a comma, quote, CR or LF, and its quotes are doubled,
    // so a"b is written as "a""b".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted.append(csvField(field));
    // Every record ends with CRLF; csvRecords reads both CRLF and a lone LF as a line end.
    return (quoted.join(u',') + QStringLiteral("\r\n")).toUtf8();
}

// Arrays are joined with "|" and numbers are written as integers, so 3.0 becomes "3". Null, such
// as an empty correction, becomes an empty field.
QString csvText(const QJsonValue &value)
{
    if (value.isArray()) {
        QStringList items;
        for (const QJsonValue &item : value.toArray())
            items.append(item.toString());
        return items.join(u'|');
    }
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString(); // null: ""
}

QStringList columnNames()
{
    QStringList names;
    for (const ReportColumn &column : ReportColumns())
        names.append(column.name);
    return names;
}

// The complete records of CSV text, each with the offset just past its line end; a last record
// without its line end (cut short) is left out.
struct CsvRecord
{
    QStringList fields;
    qint64 end = 0;
};
// A quote opens a quoted run, a doubled quote inside it stands for one quote, and the next lone
// quote closes it. Line ends inside quotes stay in the field, so a record may span lines. A CR not
// followed by LF is kept as text.
QList<CsvRecord> csvRecords(const QByteArray &bytes)
{
    QList<CsvRecord> records;
    QStringList fields;
    QByteArray field;
    bool quoted = false;
    for (qint64 i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (quoted) {
            if (c == '"' && i + 1 < bytes.size() && bytes.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.append(QString::fromUtf8(field));
            field.clear();
        } else if (c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')) {
            if (c == '\r')
                ++i;
            fields.append(QString::fromUtf8(field));
            // end is the offset just past the LF: for "a,b\r\n" it is 5, the point where a resumed
            // report goes on writing.
            records.append(CsvRecord{fields, i + 1});
            fields.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // Bytes after the last line end form a record cut short and are not returned, so keepBytes
    // stops before them.
    return records;
}

} // namespace

ReportRow ReportRow::fromEvent(const run::SuspectWordEvent &event)
{
    ReportRow row;
    row.document = event.document;
    row.word = event.word;
    row.suggestions = event.suggestions;
    // Only a replaced or bound-skipped word keeps its correction; for any other outcome the
    // correction column is empty (null in JSON).
    if (event.outcome == Outcome::Replaced || event.outcome == Outcome::BoundSkipped)
        row.correction = event.correction;
    row.outcome = outcomeName(event.outcome);
    row.reason = event.outcome == Outcome::LeftAlone ? event.reason : reasonFor(event.outcome);
    row.places = event.places;
    row.left = event.left;
    row.language = event.language;
    // The attempted correction is added in brackets, as in "the correction could not be applied to
    // the document (colour)".
    if (event.outcome == Outcome::ReplaceFailed || event.outcome == Outcome::NotFound)
        row.reason += QStringLiteral(" (") + event.correction + u')';
    // For example, boundSkipped 3 gives "3 occurrences left alone in content controls ...", and 0
    // gives plain "occurrences".
    if (event.outcome == Outcome::BoundSkipped) {
        // A later occurrence of a Change All word shares its first one's outcome, without a count.
        const QString count = event.boundSkipped == 1 ? QStringLiteral("1 occurrence")
            : event.boundSkipped > 1                  ? QStringLiteral("%1 occurrences").arg(event.boundSkipped)
                                                      : QStringLiteral("occurrences");
        row.reason = QStringLiteral("%1 left alone in content controls bound to data that cannot be resolved "
                                    "(a correction there would be undone when Word opens the document)")
                         .arg(count);
    }
    // For outcomes other than LeftAlone, the event's reason names places left alone. It is added
    // after "; ", or stands alone when the row has no reason yet, as for Replaced.
    if (event.outcome != Outcome::LeftAlone && !event.reason.isEmpty())
        row.reason += (row.reason.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("places left alone: ")
            + event.reason;
    return row;
}

ReportRow ReportRow::skipped(const QString &document, const QString &reason)
{
    ReportRow row;
    row.document = document;
    row.outcome = QStringLiteral("skipped");
    row.reason = reason;
    return row;
}

ReportRow ReportRow::failed(const QString &document, const QString &reason)
{
    ReportRow row;
    row.document = document;
    row.outcome = QStringLiteral("failed");
    row.reason = reason;
    return row;
}

const std::vector<ReportColumn> &ReportColumns()
{
    // The CSV header and field order follow this list. ReadReportBytes takes the first column as
    // the document key and compares the whole header on resume, so renaming or reordering columns
    // makes existing CSV reports unresumable.
    static const std::vector<ReportColumn> columns{
        {QStringLiteral("document"), [](const ReportRow &row) { return QJsonValue(row.document); }},
        {QStringLiteral("word"), [](const ReportRow &row) { return QJsonValue(row.word); }},
        {QStringLiteral("suggestions"),
         [](const ReportRow &row) { return QJsonValue(QJsonArray::fromStringList(row.suggestions)); }},
        {QStringLiteral("correction"),
         [](const ReportRow &row) {
             return row.correction.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(row.correction);
         }},
        {QStringLiteral("outcome"), [](const ReportRow &row) { return QJsonValue(row.outcome); }},
        {QStringLiteral("reason"), [](const ReportRow &row) { return QJsonValue(row.reason); }},
        {QStringLiteral("language"), [](const ReportRow &row) { return QJsonValue(row.language); }},
        {QStringLiteral("places"), [](const ReportRow &row) { return QJsonValue(row.places); }},
    };
    return columns;
}

ReportFormat ReportFormatFor(const QString &path)
{
    // Any name ending in neither suffix, including "-" and a name without one, gives CSV.
    if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        return ReportFormat::Json;
    if (path.endsWith(QStringLiteral(".jsonl"), Qt::CaseInsensitive))
        return ReportFormat::JsonLines;
    return ReportFormat::Csv;
}

QByteArray ReportEncoding::opening(ReportFormat format)
{
    switch (format) {
    case ReportFormat::Csv: return csvLine(columnNames());
    // JSON is written as an array with one object a line, the layout ReadReportBytes expects when
    // resuming.
    case ReportFormat::Json: return QByteArrayLiteral("[\n");
    case ReportFormat::JsonLines: return QByteArray();
    }
    return QByteArray();
}

QByteArray ReportEncoding::rowSeparator(ReportFormat format)
{
    // Only JSON needs a separator; CSV and JSON Lines rows end with their own line break.
    return format == ReportFormat::Json ? QByteArrayLiteral(",\n") : QByteArray();
}

QByteArray ReportEncoding::row(ReportFormat format, const ReportRow &row)
{
    if (format == ReportFormat::Csv) {
        QStringList fields;
        for (const ReportColumn &column : ReportColumns())
            fields.append(csvText(column.value(row)));
        return csvLine(fields);
    }
    QJsonObject object;
    for (const ReportColumn &column : ReportColumns())
        object.insert(column.name, column.value(row));
    // Compact output keeps each object on one line, which resuming relies on.
    QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (format == ReportFormat::JsonLines)
        line += '\n';
    return line;
}

QByteArray ReportEncoding::closing(ReportFormat format, bool anyRow)
{
    if (format != ReportFormat::Json)
        return QByteArray();
    // With rows, the last object's line is ended first ("[\n{...}" then "\n]\n"); an empty report
    // is "[\n]\n".
    return anyRow ? QByteArrayLiteral("\n]\n") : QByteArrayLiteral("]\n");
}

// Builds the same bytes ReportFile writes for these rows when it starts from an empty file and
// then closes.
QByteArray EncodeReport(ReportFormat format, const QList<ReportRow> &rows)
{
    QByteArray bytes = ReportEncoding::opening(format);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            bytes += ReportEncoding::rowSeparator(format);
        bytes += ReportEncoding::row(format, rows.at(i));
    }
    return bytes + ReportEncoding::closing(format, !rows.isEmpty());
}

ReadReport ReadReportBytes(ReportFormat format, const QByteArray &bytes)
{
    ReadReport report;
    QSet<QString> seen;
    // rows counts every row, while documents holds each document once, in the order first seen.
    auto take = [&](const QString &document) {
        ++report.rows;
        if (!seen.contains(document)) {
            seen.insert(document);
            report.documents.append(document);
        }
    };
    const QString documentKey = ReportColumns().front().name;

    if (format == ReportFormat::Csv) {
        const QList<CsvRecord> records = csvRecords(bytes);
        // With no complete record, keepBytes stays 0, so the caller truncates the file and writes
        // a new header.
        if (records.isEmpty())
            return report; // nothing complete, not even the header: start anew
        // The header must match exactly. A mismatch throws, and the ReportFile constructor turns
        // that into ReportNotResumable.
        if (records.front().fields != columnNames())
            throw core::Failure(QStringLiteral("its columns are not %1").arg(columnNames().join(u',')));
        for (qsizetype i = 1; i < records.size(); ++i)
            take(records.at(i).fields.value(0));
        // The kept bytes end after the last complete record, which is the header alone when there
        // are no rows.
        report.keepBytes = records.back().end;
        return report;
    }

    // JSON and JSON Lines: one object a line, as this program writes them. A line that does not
    // parse ends what is kept: it can only be the last one, cut short.
    qint64 offset = 0;
    // JSON Lines has no opening line; a JSON file must first reach its "[" line, with blank lines
    // before it skipped.
    bool opened = format == ReportFormat::JsonLines;
    while (offset < bytes.size()) {
        qint64 end = bytes.indexOf('\n', offset);
        const bool complete = end >= 0;
        if (!complete)
            end = bytes.size();
        const QByteArray line = bytes.mid(offset, end - offset).trimmed();
        const qint64 next = complete ? end + 1 : end;
        if (!opened) {
            if (line.isEmpty()) {
                offset = next;
                continue;
            }
            if (line != "[")
                throw core::Failure(QStringLiteral("it is not a JSON array of one object a line"));
            opened = true;
            report.keepBytes = next;
            offset = next;
            continue;
        }
        // A closing bracket ends reading. keepBytes stays after the last object, so the "]" is cut
        // and new rows carry on the array.
        if (format == ReportFormat::Json && line == "]")
            break;
        QByteArray object = line;
        if (format == ReportFormat::Json && object.endsWith(','))
            object.chop(1);
        QJsonParseError error{};
        const QJsonDocument parsed = QJsonDocument::fromJson(object, &error);
        // A JSON Lines line without its LF is dropped even when it parses, so the line end it
        // lacks is rewritten with the next row.
        if (error.error != QJsonParseError::NoError || !parsed.isObject() || (format == ReportFormat::JsonLines && !complete))
            break;
        const QJsonObject fields = parsed.object();
        if (!fields.contains(documentKey))
            throw core::Failure(QStringLiteral("a row has no \"%1\"").arg(documentKey));
        take(fields.value(documentKey).toString());
        // Keep the object itself: the next row brings its own separator.
        report.keepBytes = format == ReportFormat::Json ? offset + bytes.mid(offset, end - offset).lastIndexOf('}') + 1 : next;
        offset = next;
    }
    return report;
}

} // namespace orv::cli
