// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orv::test {

// A small .docx built in code: paragraphs of plain text in the main story, optional VML text boxes,
// footnotes (referred to from a paragraph of their own after the text), and an optional default
// header and footer for the first (only) section.
struct DocxFixture
{
    QStringList paragraphs;  // main-story paragraphs
    QStringList textBoxes;   // one text box per entry, anchored in its own paragraph after the text
    QString header;          // "" = no header
    QString footer;          // "" = no footer
    QStringList footnotes;   // one footnote per entry
    QString rawBody;         // WordprocessingML added to the body after the paragraphs, as it is
    QString styles;          // the content of a styles part's w:styles; "" = no styles part

    // The package's bytes (a stored zip).
    QByteArray bytes() const;
    // Writes the package to path; false when the file cannot be written.
    bool write(const QString &path) const;

    // The main-story text a word processor gives for paragraphs: each ends with "\r".
    static QString storyText(const QStringList &paragraphs);
};

// A zip archive of stored (uncompressed) entries, enough to build test packages.
QByteArray StoredZip(const QList<QPair<QString, QByteArray>> &entries);

} // namespace orv::test
