#include "cli/SuspectWordReport.h"

#include "core/ErrorReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace orv::cli {

namespace {

using Outcome = run::SuspectWordEvent::Outcome;

QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Replaced: return QStringLiteral("replaced");
    case Outcome::NotFound: return QStringLiteral("not-found");
    case Outcome::Unchanged: return QStringLiteral("unchanged");
    case Outcome::Ignored: return QStringLiteral("ignored");
    case Outcome::NoCandidate: return QStringLiteral("no-candidate");
    case Outcome::KnownWord: return QStringLiteral("known-word");
    case Outcome::ReplaceFailed: return QStringLiteral("replace-failed");
    case Outcome::BoundSkipped: return QStringLiteral("bound-skipped");
    case Outcome::LeftAlone: return QStringLiteral("left-alone");
    case Outcome::Cancelled: return QStringLiteral("cancelled");
    }
    return QString();
}

QString reasonFor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Replaced: return QString();
    case Outcome::NotFound: return QStringLiteral("no place was left to change: an earlier correction replaced the word");
    case Outcome::Unchanged: return QStringLiteral("the correction is the word itself");
    case Outcome::Ignored: return QStringLiteral("ignored");
    case Outcome::NoCandidate: return QStringLiteral("no suggestion is similar enough to the word");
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
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted.append(csvField(field));
    return quoted.join(u',') + QStringLiteral("\r\n");
}

} // namespace

ReportRow ReportRow::fromEvent(const run::SuspectWordEvent &event)
{
    ReportRow row;
    row.document = event.document;
    row.word = event.word;
    row.suggestions = event.suggestions;
    if (event.outcome == Outcome::Replaced || event.outcome == Outcome::BoundSkipped)
        row.correction = event.correction;
    row.outcome = outcomeName(event.outcome);
    row.reason = event.outcome == Outcome::LeftAlone ? event.reason : reasonFor(event.outcome);
    row.places = event.places;
    if (event.outcome == Outcome::ReplaceFailed || event.outcome == Outcome::NotFound)
        row.reason += QStringLiteral(" (") + event.correction + u')';
    if (event.outcome == Outcome::BoundSkipped) {
        // A later occurrence of a Change All word shares its first one's outcome, without a count.
        const QString count = event.boundSkipped == 1 ? QStringLiteral("1 occurrence")
            : event.boundSkipped > 1                  ? QStringLiteral("%1 occurrences").arg(event.boundSkipped)
                                                      : QStringLiteral("occurrences");
        row.reason = QStringLiteral("%1 left alone in content controls bound to data that cannot be resolved "
                                    "(a correction there would be undone when Word opens the document)")
                         .arg(count);
    }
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

ReportFormat ReportFormatFor(const QString &path)
{
    return path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive) ? ReportFormat::Json : ReportFormat::Csv;
}

QByteArray ReportCsv(const QList<ReportRow> &rows)
{
    QString text = csvLine({QStringLiteral("document"), QStringLiteral("word"), QStringLiteral("suggestions"),
                            QStringLiteral("correction"), QStringLiteral("outcome"), QStringLiteral("reason"),
                            QStringLiteral("places")});
    for (const ReportRow &row : rows)
        text += csvLine({row.document, row.word, row.suggestions.join(u'|'), row.correction, row.outcome, row.reason,
                         QString::number(row.places)});
    return text.toUtf8();
}

QByteArray ReportJson(const QList<ReportRow> &rows)
{
    QJsonArray array;
    for (const ReportRow &row : rows) {
        QJsonObject object;
        object.insert(QStringLiteral("document"), row.document);
        object.insert(QStringLiteral("word"), row.word);
        object.insert(QStringLiteral("suggestions"), QJsonArray::fromStringList(row.suggestions));
        object.insert(QStringLiteral("correction"),
                      row.correction.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(row.correction));
        object.insert(QStringLiteral("outcome"), row.outcome);
        object.insert(QStringLiteral("reason"), row.reason);
        object.insert(QStringLiteral("places"), row.places);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

void WriteReport(const QString &path, const QList<ReportRow> &rows)
{
    const QByteArray bytes = ReportFormatFor(path) == ReportFormat::Json ? ReportJson(rows) : ReportCsv(rows);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw core::Failure(QStringLiteral("Cannot write the report %1: %2").arg(path, file.errorString()));
}

} // namespace orv::cli
