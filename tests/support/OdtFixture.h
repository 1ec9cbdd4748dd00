// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orv::test {

// A small OpenDocument text built in code: paragraphs of plain text, text boxes of both kinds
// LibreOffice writes (a drawn shape, draw:custom-shape, and a frame with a draw:text-box), and an
// optional header and footer on the first page's master page.
struct OdtFixture
{
    QStringList paragraphs;  // main-story paragraphs
    QStringList shapeBoxes;  // one draw:custom-shape per entry, anchored in its own paragraph after the text
    QStringList frameBoxes;  // one draw:frame/draw:text-box per entry, anchored the same way
    QString header;          // "" = no header
    QString footer;          // "" = no footer
    QString rawBody;         // text XML added to office:text after the paragraphs, as it is
    QString automaticStyles; // the content of content.xml's office:automatic-styles
    QString styles;          // the content of styles.xml's office:styles

    // The package's bytes ("mimetype" first; every entry stored).
    QByteArray bytes() const;
    // Writes the package to path; false when the file cannot be written.
    bool write(const QString &path) const;
};

} // namespace orv::test
