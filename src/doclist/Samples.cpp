// SPDX-License-Identifier: GPL-3.0-or-later
#include "doclist/Samples.h"

#include "doclist/DocumentListModel.h"
#include "doclist/FolderWalk.h"
#include "core/ErrorReport.h"
#include "core/Prompts.h"
#include "core/StoredSettings.h"

#include <QCoreApplication>
#include <QUrl>

namespace orv::doclist {

namespace {

constexpr char16_t SampleSeparator = u'|';

void checkScrambleLength(qsizetype length)
{
    if (length > ScrambleLimit)
        throw core::Failure(QStringLiteral("Overflow"), 6);
}

QByteArray keyCodes(const QString &key)
{
    const QByteArray codes = key.toUtf8();
    if (codes.isEmpty())
        throw core::Failure(QStringLiteral("The scrambling key is empty"), 5);
    return codes;
}

} // namespace

QString SamplesFolder(const QString &programFolder)
{
    return programFolder + core::PathSeparator + QStringLiteral("Samples");
}

// Each UTF-8 byte gets the key byte at the same position, cycling through the key, added to it,
// and the sum is stored as one character in 0..255. For example, byte 200 with key byte 100 sums
// to 300, which is over 255 and becomes 45.
QString ScrambleText(const QString &text, const QString &key)
{
    const QByteArray bytes = text.toUtf8();
    // The limit is checked on the UTF-8 byte count, which can be larger than the character count
    // for non-ASCII text.
    checkScrambleLength(bytes.size());
    const QByteArray codes = keyCodes(key);
    QString result;
    result.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QCoreApplication::processEvents();
        int sum = static_cast<unsigned char>(bytes.at(i)) + static_cast<unsigned char>(codes.at(i % codes.size()));
        // Subtracting 255 rather than 256 means a non-zero key byte never yields 0. UnscrambleText
        // undoes this by adding 255 when the difference is not positive.
        if (sum >= 256)
            sum -= 255;
        result.append(QChar(char16_t(sum)));
    }
    return result;
}

// Each scrambled character stands for one byte, so the character count equals the byte count
// checked against the limit.
QString UnscrambleText(const QString &text, const QString &key)
{
    checkScrambleLength(text.size());
    const QByteArray codes = keyCodes(key);
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QCoreApplication::processEvents();
        // A character that is no Latin-1 code cannot come from ScrambleText: it counts as "?".
        const int code = text.at(i).unicode() <= 255 ? text.at(i).unicode() : int(u'?');
        // This reverses the addition in ScrambleText. Using the numbers there, 45 minus 100 is
        // -55, and adding 255 gives 200 back.
        int difference = code - static_cast<unsigned char>(codes.at(i % codes.size()));
        if (difference <= 0)
            difference += 255;
        bytes.append(char(difference));
    }
    // Bytes that are no valid UTF-8 come back as U+FFFD, so such a path names no file.
    return QString::fromUtf8(bytes);
}

void RecordSampleList(const QString &programFolder)
{
    const QString folder = SamplesFolder(programFolder);
    const QStringList names = doclist::GetFilesInFolder(folder, QStringLiteral("*.*"));
    QString sampleList;
    for (const QString &name : names)
        sampleList += folder + core::PathSeparator + name + SampleSeparator;
    if (!sampleList.isEmpty())
        sampleList.chop(1);
    // This checks the UTF-16 length before scrambling. ScrambleText then checks the UTF-8 byte
    // count as well.
    checkScrambleLength(sampleList.size());
    core::Stored::Snapshot.save(ScrambleText(sampleList, QString::fromUtf16(SampleListKey)));
}

bool IsInList(const DocumentListModel &list, const QString &text)
{
    bool found = false;
    // Entries are numbered from 1 to count(). Every entry is compared even after a match is found.
    for (int i = 1; i <= list.count(); ++i) {
        if (list.entryText(i) == text)
            found = true;
    }
    return found;
}

void LoadSampleFiles(DocumentListModel &list, const QString &programFolder)
{
    const QString stored = core::Stored::Snapshot.text();
    const QString sampleList = UnscrambleText(stored, QString::fromUtf16(SampleListKey));
    // Splitting an empty string would give one empty path, so an empty list yields no parts at
    // all.
    const QStringList parts = sampleList.isEmpty() ? QStringList() : sampleList.split(SampleSeparator);
    for (const QString &path : parts) {
        // A recorded path that no longer exists is skipped. A path already in the list is not
        // added a second time.
        if (core::FileExists(path) && !IsInList(list, path))
            list.AddDocument(path);
    }
    // The question is asked every time, even when no sample was added.
    const core::MsgAnswer answer = core::Prompts::instance().message(
        QStringLiteral("Would you like this software to open the folder where these sample files are stored "
                       "(so that you can view them before working with them)?"),
        QString(), core::MsgButtons::YesNo, core::MsgIcon::None);
    if (answer == core::MsgAnswer::Yes)
        core::OpenOrTellWhere(SamplesFolder(programFolder) + core::PathSeparator, QStringLiteral("the Samples folder"));
}

} // namespace orv::doclist
