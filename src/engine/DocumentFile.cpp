#include "engine/DocumentFile.h"

#include "engine/EngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orv::word::engine {

namespace {

QByteArray readUpTo(const QString &path, qint64 maxBytes, bool whole)
{
    const QFileInfo info(path);
    if (!info.exists())
        failDocument(path, QStringLiteral("the file does not exist"));
    if (info.isDir())
        failDocument(path, QStringLiteral("this is a folder, not a document"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failDocument(path, QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
    const qint64 size = file.size();
    if (size == 0)
        failDocument(path, QStringLiteral("the file is empty (0 bytes)"));
    if (size > MaxDocumentFileSize)
        failDocument(path, QStringLiteral("the file is too large (%1 bytes)").arg(size));
    QByteArray bytes = file.read(whole ? MaxDocumentFileSize + 1 : maxBytes);
    if (file.error() != QFileDevice::NoError)
        failDocument(path, QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
    if (bytes.size() > MaxDocumentFileSize)
        failDocument(path, QStringLiteral("the file is too large"));
    if (bytes.isEmpty())
        failDocument(path, QStringLiteral("the file is empty (0 bytes)"));
    return bytes;
}

} // namespace

QByteArray readDocumentFile(const QString &path)
{
    return readUpTo(path, MaxDocumentFileSize, true);
}

QByteArray readDocumentHead(const QString &path, qint64 maxBytes)
{
    return readUpTo(path, maxBytes, false);
}

void writeFileAtomically(const QString &path, const QByteArray &bytes, Durability durability)
{
    writeFileAtomically(
        path,
        [&bytes](QIODevice &device) {
            if (device.write(bytes) != bytes.size())
                throw Failure(device.errorString());
        },
        durability);
}

namespace {

// A temporary file beside the target, renamed over it without waiting for the disk.
void writeWithoutSync(const QString &path, const std::function<void(QIODevice &device)> &produce)
{
    const QFileInfo info(path);
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open())
        failDocument(path, QStringLiteral("cannot save: %1").arg(file.errorString()));
    try {
        produce(file);
    } catch (const Failure &failure) {
        const QString cause = file.error() != QFileDevice::NoError ? file.errorString() : failure.description();
        failDocument(path, QStringLiteral("cannot save: %1").arg(cause));
    }
    if (!file.flush())
        failDocument(path, QStringLiteral("cannot save: %1").arg(file.errorString()));
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0)
        failDocument(path, QStringLiteral("cannot save: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    file.setAutoRemove(false); // it is the target now
}

} // namespace

void writeFileAtomically(const QString &path, const std::function<void(QIODevice &device)> &produce,
                         Durability durability)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        failDocument(path, QStringLiteral("cannot save: the folder \"%1\" does not exist").arg(info.absolutePath()));
    if (info.isDir())
        failDocument(path, QStringLiteral("cannot save: a folder has this name"));
    if (durability == Durability::AtomicOnly) {
        writeWithoutSync(path, produce);
        return;
    }
    QSaveFile file(path);
    // Never write through the target in place: without the temporary file there is no atomic save.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        failDocument(path, QStringLiteral("cannot save: %1").arg(file.errorString()));
    try {
        produce(file);
    } catch (const Failure &failure) {
        const QString cause = file.error() != QFileDevice::NoError ? file.errorString() : failure.description();
        file.cancelWriting();
        failDocument(path, QStringLiteral("cannot save: %1").arg(cause));
    }
    // commit() flushes the temporary file to disk and renames it over the target.
    if (!file.commit())
        failDocument(path, QStringLiteral("cannot save: %1").arg(file.errorString()));
}

} // namespace orv::word::engine
