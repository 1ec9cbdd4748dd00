// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/WordList.h"

#include "core/ErrorReport.h"
#include "core/XmlText.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::word {

namespace {

// At most this many problem messages are stored per list; further refused lines only raise
// skippedLines.
constexpr int KeptProblems = 3;

// Every read failure goes through here, so the message always names the path and the cause.
[[noreturn]] void unreadable(const QString &path, const QString &cause)
{
    throw core::Failure(QStringLiteral("The word list \"%1\" could not be read: %2.").arg(path, cause));
}

// An open file descriptor, closed when it goes out of scope.
class Descriptor
{
public:
    // Takes ownership of fd; a negative value, from a failed open, is never closed.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Returns the whole file's bytes, or an empty array for a missing file when missingIsEmpty; every
// other failure throws through unreadable.
QByteArray readAll(const QString &path, bool missingIsEmpty)
{
    // Opened without waiting: a FIFO named as a list would otherwise block until a writer came. Only
    // a regular file is read, and only up to the limit, so a device such as /dev/zero is refused
    // rather than read until memory runs out.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        const int error = errno;
        // Only ENOENT counts as missing; a permission error throws even when missingIsEmpty.
        if (error == ENOENT && missingIsEmpty)
            return {};
        unreadable(path, error == ENOENT ? QStringLiteral("it does not exist") : QString::fromLocal8Bit(std::strerror(error)));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        unreadable(path, QString::fromLocal8Bit(std::strerror(errno)));
    // Tested before S_ISREG so a folder gets its own message.
    if (S_ISDIR(info.st_mode))
        unreadable(path, QStringLiteral("it is a folder"));
    if (!S_ISREG(info.st_mode))
        unreadable(path, QStringLiteral("it is not a regular file"));
    const auto tooLarge = [&path] {
        unreadable(path, QStringLiteral("it is larger than %1 MB, more than any word list needs").arg(MaxWordListBytes >> 20));
    };
    if (info.st_size > MaxWordListBytes)
        tooLarge();
    QByteArray bytes;
    // One byte beyond the reported size, so a full buffer means the file grew. E.g. a 100-byte
    // file gets 101 bytes; reads of 100 and then 0 end the loop with filled at 100 and the buffer
    // never full.
    bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            // The file grew while it was read.
            if (filled > MaxWordListBytes)
                tooLarge();
            // Growth stops at one byte over the limit: a file that keeps growing fills that
            // buffer, and the next round sees filled above MaxWordListBytes and throws instead of
            // growing again.
            bytes.resize(std::min<qsizetype>(filled * 2 + 4096, MaxWordListBytes + 1));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            // An interrupted read is retried at the same position.
            if (errno == EINTR)
                continue;
            unreadable(path, QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > MaxWordListBytes)
        tooLarge();
    bytes.truncate(filled);
    return bytes;
}

// One line's word: the line without its end and the spaces around it.
QByteArrayView lineWord(QByteArrayView line)
{
    // Drops one CR so CRLF files give the same words as LF files; trimmed() then drops the
    // whitespace around the word.
    if (line.endsWith('\r'))
        line.chop(1);
    return line.trimmed();
}

// Compares raw bytes, case-sensitively, line by line; since word is valid UTF-8, a line that is
// not UTF-8 can never match it.
bool holdsWord(const QByteArray &bytes, const QByteArray &word)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (lineWord(QByteArrayView(bytes).sliced(start, end - start)) == word)
            return true;
        // Past the last byte after a trailing newline, so no extra empty line is compared.
        start = end + 1;
    }
    return false;
}

} // namespace

QString UserWordListPath()
{
    // The list sits beside the settings file, in whatever folder core::SettingsFilePath names.
    return QFileInfo(core::SettingsFilePath()).absolutePath() + QStringLiteral("/Orvanite.words");
}

WordList ReadWordList(const QString &path, bool missingIsEmpty)
{
    WordList list;
    list.path = path;
    const QByteArray bytes = readAll(path, missingIsEmpty);
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3); // a byte order mark some editors write
    // Every line counts, blank ones too, so the numbers in problem messages match the file's own
    // lines.
    int lineNumber = 0;
    while (!rest.isEmpty()) {
        ++lineNumber;
        qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end);
        // The last line needs no newline; without one rest becomes empty and the loop ends after
        // it.
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        const QByteArrayView word = lineWord(line);
        if (word.isEmpty())
            continue;
        auto refuse = [&](const QString &problem) {
            if (list.problems.size() < KeptProblems)
                list.problems.append(QStringLiteral("line %1 %2").arg(lineNumber).arg(problem));
            ++list.skippedLines;
        };
        // A NUL would end the word early where it is handed on as a C string ("recieve\0junk" would
        // list "recieve").
        if (word.contains('\0')) {
            refuse(QStringLiteral("holds a NUL character"));
            continue;
        }
        // Stateless: a line that ends inside a character is an error, not a character to be continued.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(word);
        if (decoder.hasError()) {
            refuse(QStringLiteral("is not UTF-8"));
            continue;
        }
        // Decoded text is still refused at the first character core::firstNonXmlChar reports,
        // named with core::describeCodeAt.
        if (const qsizetype bad = core::firstNonXmlChar(text); bad >= 0) {
            refuse(QStringLiteral("holds the character %1, which a document cannot hold").arg(core::describeCodeAt(text, bad)));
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
    // Example: 5 skipped lines with 3 kept messages add " and 2 more lines".
    if (list.skippedLines > list.problems.size())
        text += QStringLiteral(" and %1 more lines").arg(list.skippedLines - list.problems.size());
    // The wording follows the count: one line or several.
    return text + QStringLiteral("; %1 left out, the file is unchanged.")
                      .arg(list.skippedLines == 1 ? QStringLiteral("that line is") : QStringLiteral("those lines are"));
}

void AddToWordList(const QString &path, const QString &word)
{
    // Only the trimmed word is stored and compared, so " word " and "word" are the same entry.
    const QString trimmed = word.trimmed();
    // Inner spaces are accepted; only line breaks are refused, since they would split the word
    // over several lines.
    if (trimmed.isEmpty() || trimmed.contains(u'\n') || trimmed.contains(u'\r'))
        throw core::Failure(QStringLiteral("\"%1\" cannot be added to the word list \"%2\": it is not one word.").arg(word, path));
    if (const qsizetype bad = core::firstNonXmlChar(trimmed); bad >= 0)
        throw core::Failure(QStringLiteral("The word cannot be added to the word list \"%1\": it holds the character %2, which a document cannot hold.")
                          .arg(path, core::describeCodeAt(trimmed, bad)));
    // Read as raw bytes, with a missing file as empty, so the rewrite keeps every existing byte,
    // including lines ReadWordList would refuse.
    QByteArray bytes = readAll(path, true);
    const QByteArray encoded = trimmed.toUtf8();
    // Already listed: nothing is written and the file keeps its time and contents.
    if (holdsWord(bytes, encoded))
        return;
    // A last line without a newline gets one, so the new word starts its own line.
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    bytes += encoded + '\n';

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw core::Failure(QStringLiteral("The word list \"%1\" could not be written: its folder cannot be made.").arg(path));
    // QSaveFile writes a temporary file and renames it over path only on commit, so any failure
    // before that leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw core::Failure(QStringLiteral("The word list \"%1\" could not be written: %2.").arg(path, file.errorString()));
    // A short write or a failed commit throws; without a commit the temporary file is discarded
    // when file goes out of scope.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw core::Failure(QStringLiteral("The word list \"%1\" could not be written: %2.").arg(path, file.errorString()));
}

} // namespace orv::word
