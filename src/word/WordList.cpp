#include "word/WordList.h"

#include "core/ErrorReport.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace orv::word {

namespace {

constexpr int KeptProblems = 3;

QByteArray readAll(const QString &path, bool missingIsEmpty)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        if (missingIsEmpty)
            return {};
        throw Failure(QStringLiteral("The word list \"%1\" could not be read: it does not exist.").arg(path));
    }
    if (info.isDir())
        throw Failure(QStringLiteral("The word list \"%1\" could not be read: it is a folder.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("The word list \"%1\" could not be read: %2.").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("The word list \"%1\" could not be read: %2.").arg(path, file.errorString()));
    return bytes;
}

// One line's word: the line without its end and the spaces around it.
QByteArrayView lineWord(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line.trimmed();
}

bool holdsWord(const QByteArray &bytes, const QByteArray &word)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (lineWord(QByteArrayView(bytes).sliced(start, end - start)) == word)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

QString UserWordListPath()
{
    return QFileInfo(SettingsFilePath()).absolutePath() + QStringLiteral("/Orvanite.words");
}

WordList ReadWordList(const QString &path, bool missingIsEmpty)
{
    WordList list;
    list.path = path;
    const QByteArray bytes = readAll(path, missingIsEmpty);
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3); // a byte order mark some editors write
    int lineNumber = 0;
    while (!rest.isEmpty()) {
        ++lineNumber;
        qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        const QByteArrayView word = lineWord(line);
        if (word.isEmpty())
            continue;
        // Stateless: a line that ends inside a character is an error, not a character to be continued.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(word);
        if (decoder.hasError()) {
            if (list.problems.size() < KeptProblems)
                list.problems.append(QStringLiteral("line %1 is not UTF-8").arg(lineNumber));
            ++list.skippedLines;
            continue;
        }
        list.words.append(std::move(text));
    }
    return list;
}

QString DescribeProblems(const WordList &list)
{
    if (list.skippedLines == 0)
        return {};
    QString text = QStringLiteral("The word list \"%1\": %2").arg(list.path, list.problems.join(QStringLiteral(", ")));
    if (list.skippedLines > list.problems.size())
        text += QStringLiteral(" and %1 more lines").arg(list.skippedLines - list.problems.size());
    return text + QStringLiteral("; %1 left out, the file is unchanged.")
                      .arg(list.skippedLines == 1 ? QStringLiteral("that line is") : QStringLiteral("those lines are"));
}

void AddToWordList(const QString &path, const QString &word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u'\n') || trimmed.contains(u'\r'))
        throw Failure(QStringLiteral("\"%1\" cannot be added to the word list \"%2\": it is not one word.").arg(word, path));
    QByteArray bytes = readAll(path, true);
    const QByteArray encoded = trimmed.toUtf8();
    if (holdsWord(bytes, encoded))
        return;
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    bytes += encoded + '\n';

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw Failure(QStringLiteral("The word list \"%1\" could not be written: its folder cannot be made.").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("The word list \"%1\" could not be written: %2.").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Failure(QStringLiteral("The word list \"%1\" could not be written: %2.").arg(path, file.errorString()));
}

} // namespace orv::word
