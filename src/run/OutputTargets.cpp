// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/OutputTargets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orv::run {

QString CannotWriteInto(const QString &folder)
{
    // mkstemp replaces the trailing "XXXXXX" in place, so it gets a copy of the pattern and leaves
    // behind the name of the file it created.
    const QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".orvanite-write-test-XXXXXX")));
    QByteArray name = pattern;
    const int fd = ::mkstemp(name.data());
    // errno is read straight after the failing mkstemp, before close or other calls could change
    // it.
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    ::unlink(name.constData());
    return QString();
}

QString FolderNotWritableText(const QString &folder, const QString &cause)
{
    return QStringLiteral("The checked documents cannot be saved into the folder %1 (%2). Please select another "
                          "folder.")
        .arg(folder, cause);
}

QString LockFileBeside(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A path without a file name, such as one ending in a separator, has no lock file to look for.
    if (name.isEmpty())
        return QString();
    QStringList candidates{QStringLiteral(".~lock.%1#").arg(name), QStringLiteral("~$") + name};
    // Word keeps a name of up to six letters before the extension whole, drops the first letter of
    // one of seven and the first two of a longer one.
    const qsizetype stem = info.completeBaseName().size();
    // "report.docx" (stem 6) adds nothing more; "reports.docx" (stem 7) adds "~$eports.docx";
    // "annualreport.docx" (stem 12) adds "~$nualreport.docx".
    if (stem == 7)
        candidates << QStringLiteral("~$") + name.mid(1);
    else if (stem > 7)
        candidates << QStringLiteral("~$") + name.mid(2);
    const QDir folder = info.dir();
    for (const QString &candidate : std::as_const(candidates)) {
        const QString lock = folder.filePath(candidate);
        // Candidates are tried in order, so a LibreOffice lock is reported before a Word owner
        // file; only regular files count.
        if (QFileInfo(lock).isFile())
            return lock;
    }
    return QString();
}

QString OpenElsewhereText(const QString &path, const QString &lockFile)
{
    return QStringLiteral("%1 is open in another program (its lock file %2 is beside it), so it was not saved over; "
                          "close it there and check it again.")
        .arg(path, QFileInfo(lockFile).fileName());
}

QString OutputClaims::claim(const QString &outputPath, const QString &document)
{
    // The absolute path makes relative and absolute spellings of one file collide; symbolic links
    // are not resolved here.
    const QString key = QFileInfo(outputPath).absoluteFilePath();
    const auto first = m_first.constFind(key);
    // The first claimer keeps the path; a later claim neither overwrites it nor is recorded.
    if (first != m_first.constEnd())
        return *first;
    m_first.insert(key, document);
    return QString();
}

QString OutputClaims::sameOutputText(const QString &first, const QString &output)
{
    return QStringLiteral("Not checked: %1 would be saved to %2 as well.").arg(first, output);
}

} // namespace orv::run
