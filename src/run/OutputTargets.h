// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

// What keeps a save from replacing someone's work: an output folder that cannot be written into, a
// document that a word processor has open, and two documents of one run meant for the same file.
// Both front ends decide these here.
namespace orv::run {

// Tries to create (and removes again) a file in folder. Returns "" when that works, else the cause
// in plain words ("permission denied").
QString CannotWriteInto(const QString &folder);

// The text of the refusal of an output folder that cannot be written into.
QString FolderNotWritableText(const QString &folder, const QString &cause);

// The lock file a word processor keeps beside a document it has open, or "" when there is none:
// LibreOffice's ".~lock.NAME#", or Word's owner file "~$NAME" (Word drops the first one or two
// letters of a longer name).
QString LockFileBeside(const QString &path);

// Why a document was not saved over: it is open in another program.
QString OpenElsewhereText(const QString &path, const QString &lockFile);

// The output files claimed in one run, so that a second document meant for the same file is refused
// instead of replacing the first one's output.
class OutputClaims
{
public:
    // Claims outputPath for document. Returns "" when it was free, else the document that claimed
    // it first (which keeps it).
    QString claim(const QString &outputPath, const QString &document);

    // Why the later document is not checked.
    static QString sameOutputText(const QString &first, const QString &output);

private:
    QHash<QString, QString> m_first; // by the output's absolute path
};

} // namespace orv::run
