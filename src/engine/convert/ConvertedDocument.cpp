// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/convert/ConvertedDocument.h"

#include "engine/convert/LibreOffice.h"

#include "engine/DocumentFile.h"
#include "engine/EngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv::engine::convert {

namespace {

// Removes a scratch folder when the operation that made it ends, however it ends.
class ScratchDir
{
public:
    // Each instance gets a fresh folder from the workspace, and the destructor deletes it with its
    // contents, also when an exception leaves the scope.
    ScratchDir() : m_path(Workspace::instance().newScratchDir()) {}
    ~ScratchDir() { QDir(m_path).removeRecursively(); }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    QString filePath(const QString &name) const { return QDir(m_path).filePath(name); }
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

// A conversion remembered for the same file stamp is opened directly without starting LibreOffice.
// Otherwise the file is copied, converted to OpenDocument, opened and checked before it is
// remembered.
std::unique_ptr<Document> ConvertedDocument::open(const QString &path, LegacyFormat format)
{
    const FileStamp stamp = FileStamp::of(path);
    if (const auto cached = Workspace::instance().cachedCopy(stamp))
        return std::unique_ptr<Document>(new ConvertedDocument(path, format, *cached, openDocument(*cached)));

    const LegacyFormatTraits traits = traitsOf(format);
    const LibreOffice libreOffice;
    if (!libreOffice.isAvailable())
        failDocument(path, QStringLiteral("it is a %1, which is read through LibreOffice, and LibreOffice was not "
                                          "found; %2")
                               .arg(traits.formatName, LibreOffice::installHint()));

    // LibreOffice works on a copy: the document itself is only ever read.
    const QString dir = Workspace::instance().newScratchDir();
    // This folder is not a ScratchDir: it is removed by hand only on the failure paths below and
    // kept when the document opens. The copy is named after the format's extension.
    const QString input = QDir(dir).filePath(QStringLiteral("document.") + traits.extension);
    QFile original(path);
    if (!original.copy(input)) {
        const QString cause = original.errorString() + LibreOffice::spaceNote(dir);
        QDir(dir).removeRecursively();
        failDocument(path, QStringLiteral("the file cannot be copied for conversion (%1)").arg(cause));
    }
    QString copy;
    try {
        // The copy is converted to an OpenDocument text file with the writer8 filter, written into
        // the same folder.
        copy = libreOffice.convert(input, dir, QStringLiteral("odt"), QStringLiteral("writer8"));
    } catch (const core::Failure &failure) {
        QDir(dir).removeRecursively();
        failDocument(path, QStringLiteral("%1: %2").arg(traits.formatName, failure.description()));
    }
    // Once the conversion exists, the copied input is no longer needed and is deleted.
    QFile::remove(input);
    std::unique_ptr<Document> odf;
    try {
        odf = openDocument(copy);
    } catch (const core::Failure &failure) {
        const QString note = LibreOffice::spaceNote(dir);
        QDir(dir).removeRecursively();
        failDocument(path, QStringLiteral("%1: its conversion cannot be read%2: %3")
                               .arg(traits.formatName, note, failure.description()));
    }
    // A damaged file LibreOffice reads only in part (or not at all) would be written back without
    // the rest of its text.
    if (const std::optional<qint64> expected = wordBinaryMainTextLength(path)) {
        const qint64 found = odf->mainStory().text().size();
        // conversionLostText compares the character count from the Word header with the text
        // LibreOffice produced. If text was lost, the document is refused instead of opened.
        if (conversionLostText(*expected, found)) {
            QDir(dir).removeRecursively();
            failDocument(path, QStringLiteral("%1: LibreOffice read %2 of the %3 characters its header gives the main "
                                              "text, so it is likely damaged; it is left as it is")
                                   .arg(traits.formatName)
                                   .arg(found)
                                   .arg(*expected));
        }
    }
    // Keyed by the original's stamp, so reopening the unchanged file reuses this conversion.
    Workspace::instance().remember(stamp, copy);
    return std::unique_ptr<Document>(new ConvertedDocument(path, format, copy, std::move(odf)));
}

// The path is stored absolute so that saveAs can compare it with the target.
ConvertedDocument::ConvertedDocument(QString path, LegacyFormat format, QString odfCopy,
                                     std::unique_ptr<Document> odf)
    : m_path(QFileInfo(path).absoluteFilePath()), m_format(format), m_odfCopy(std::move(odfCopy)),
      m_odf(std::move(odf))
{
}

QString ConvertedDocument::formatName() const
{
    return traitsOf(m_format).formatName;
}

// Every story comes from the OpenDocument copy, so edits change that copy, never the original
// file.
Story &ConvertedDocument::mainStory()
{
    return m_odf->mainStory();
}

std::vector<Story *> ConvertedDocument::textBoxes()
{
    return m_odf->textBoxes();
}

Story *ConvertedDocument::currentPageHeader()
{
    return m_odf->currentPageHeader();
}

Story *ConvertedDocument::currentPageFooter()
{
    return m_odf->currentPageFooter();
}

bool ConvertedDocument::isModified() const
{
    return m_odf->isModified();
}

void ConvertedDocument::saveAs(const core::SaveTarget &target, Compression compression)
{
    const QString &path = target.path();
    const QFileInfo info(path);
    // The target counts as the document itself when it is not a folder and its absolute path
    // matches. When the target exists, a match of both canonical paths also counts, so a
    // differently spelled route to the same file saves in place.
    const bool inPlace = !target.folder()
        && (info.absoluteFilePath() == m_path
            || (info.exists() && info.canonicalFilePath() == QFileInfo(m_path).canonicalFilePath()));
    if (inPlace) {
        // In place: the OpenDocument copy is the live state; the file on disk stays as it was and the
        // cache entry, keyed by its unchanged stamp, stands for it.
        if (m_odf->isModified())
            Workspace::instance().markChanged(m_odfCopy);
        // The original file is never written here; its stamp stays the same, so the cache entry
        // now leads to the edited copy.
        m_odf->saveAs(m_odfCopy, compression);
        Workspace::instance().remember(FileStamp::of(m_path), m_odfCopy);
        return;
    }

    // Nothing was corrected: the file itself is the document, byte for byte. A trip through
    // LibreOffice would only rewrite it in LibreOffice's own way.
    if (!m_odf->isModified() && !Workspace::instance().isChanged(m_odfCopy)) {
        // isChanged covers edits saved in place earlier: the copy then differs from the original,
        // so this byte-for-byte path is skipped.
        writeFileAtomically(target, readDocumentFile(m_path));
        return;
    }

    const LegacyFormatTraits traits = traitsOf(m_format);
    // The staging folder is removed when saveAs returns or throws.
    const ScratchDir scratch;
    const QString staged = scratch.filePath(QStringLiteral("document.odt"));
    QString converted;
    try {
        // LibreOffice only reads the staged file before the scratch folder is deleted, so the
        // faster compression is used.
        m_odf->saveAs(staged, Compression::Fast);
        converted = LibreOffice().convert(staged, scratch.path(), traits.extension, traits.filter);
    } catch (const core::Failure &failure) {
        failDocument(path, QStringLiteral("cannot save as %1: %2").arg(traits.formatName, failure.description()));
    }

    QFile source(converted);
    if (!source.open(QIODevice::ReadOnly))
        failDocument(path, QStringLiteral("cannot save: the converted file cannot be read (%1)").arg(source.errorString()));
    // The converted bytes are read whole and handed to writeFileAtomically together with the
    // target.
    writeFileAtomically(target, source.readAll());
}

// Returns nullptr when detectLegacyFormat recognises no legacy format in the path and first bytes.
std::unique_ptr<Document> openLegacyDocument(const QString &path, const QByteArray &head)
{
    const auto format = detectLegacyFormat(path, head);
    if (!format)
        return nullptr;
    return ConvertedDocument::open(path, *format);
}

} // namespace orv::engine::convert
