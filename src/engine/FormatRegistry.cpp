// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FormatRegistry.h"

#include "engine/DocumentFile.h"
#include "engine/EngineError.h"
#include "engine/ZipPackage.h"
#include "engine/ooxml/WordDocument.h"
#include "engine/odf/OdfDocument.h"
#include "engine/convert/ConvertedDocument.h"

#include <cstring>

#include <mutex>

namespace orv::engine {

// Any revision given throws a Failure that names the format, so nothing is recorded. An empty
// optional is accepted and does nothing.
void Document::setRevision(std::optional<Revision> revision)
{
    if (revision)
        throw core::Failure(QStringLiteral("%1 cannot record corrections as tracked changes.").arg(formatName()));
}

// The main story always comes first, with a default place. Text boxes follow, numbered from 1 in
// the order textBoxes gives them. Then come the current page header and footer, each numbered 1
// and only when present. For example, two text boxes and a footer give the main story, Text box 1,
// Text box 2 and the footer.
std::vector<PlacedStory> Document::stories()
{
    using Kind = StoryPlace::Kind;
    std::vector<PlacedStory> all{{StoryPlace{}, &mainStory()}};
    int box = 0;
    for (Story *story : textBoxes())
        all.push_back({StoryPlace{Kind::TextBox, StoryPlace::Pages::Usual, ++box, {}}, story});
    const StoryPlace::Pages first = StoryPlace::Pages::Usual;
    if (Story *header = currentPageHeader())
        all.push_back({StoryPlace{Kind::Header, first, 1, {}}, header});
    if (Story *footer = currentPageFooter())
        all.push_back({StoryPlace{Kind::Footer, first, 1, {}}, footer});
    return all;
}

namespace {

struct Format
{
    QString name;
    FormatOpener opener;
};

// The mutex guards both the list and the flag. The list's order is the order in which openers are
// tried.
struct Registry
{
    std::mutex mutex;
    std::vector<Format> formats;
    bool builtInsRegistered = false;
};

// A function-local static is built on first call, and that is thread-safe, so the registry exists
// before any caller locks it.
Registry &registry()
{
    static Registry instance;
    return instance;
}

// How many leading bytes openers are handed, and how far a flat OpenDocument file is searched for
// its namespace.
constexpr qint64 HeadSize = 4096;

bool startsWith(const QByteArray &bytes, const char *prefix, qsizetype length)
{
    // Bytes shorter than the prefix give false before memcmp runs, so it never reads past the end.
    return bytes.size() >= length && std::memcmp(bytes.constData(), prefix, size_t(length)) == 0;
}

// An Open Packaging document that was encrypted with a password is stored in a compound file
// whose directory names the streams "EncryptionInfo" and "EncryptedPackage" (UTF-16).
bool looksLikeEncryptedPackage(const QByteArray &bytes)
{
    // The length is given explicitly because the embedded zero bytes would otherwise end the
    // literal at its first character. The whole file is searched, not just its head.
    static const QByteArray name = QByteArray("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    return bytes.contains(name);
}

QString describeZip(const QByteArray &bytes)
{
    try {
        // A package that cannot be read throws a Failure, which the catch below turns into the
        // message.
        const ZipPackage zip(bytes, QString());
        if (zip.contains(QStringLiteral("mimetype"))) {
            const QByteArray type = zip.read(QStringLiteral("mimetype")).trimmed();
            if (type.startsWith("application/vnd.oasis.opendocument."))
                return QStringLiteral("it is an OpenDocument file (%1), which this program cannot read")
                    .arg(QString::fromLatin1(type));
            // The type is cut to 100 bytes so that an odd entry cannot flood the message.
            return QStringLiteral("it is a zip package of the type \"%1\", not a word-processing document")
                .arg(QString::fromLatin1(type.left(100)));
        }
        return QStringLiteral("it is a zip archive but not a word-processing document");
    } catch (const core::Failure &failure) {
        // The package could not be read at all; its own description says why.
        const QString description = failure.description();
        // A leading ": " is dropped so that the text reads on from "it is"-style messages.
        return description.startsWith(QStringLiteral(": ")) ? description.mid(2) : description;
    }
}

} // namespace

QString describeUnreadableFile(const QByteArray &bytes)
{
    // The checks run in order and the first signature that matches decides. A compound file is
    // told apart only by whether it holds the encryption stream name.
    if (bytes.isEmpty())
        return QStringLiteral("the file is empty (0 bytes)");
    if (startsWith(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        if (looksLikeEncryptedPackage(bytes))
            return QStringLiteral("it is an encrypted (password-protected) Word document, which cannot be read "
                                  "without its password");
        return QStringLiteral("it is a Word 97-2003 document (.doc) or an encrypted/password-protected document, "
                              "which this program cannot read");
    }
    if (startsWith(bytes, "\xFFWPC", 4))
        return QStringLiteral("it is a WordPerfect document, which this program does not read; save it as .docx or "
                              ".odt in a word processor first");
    if (startsWith(bytes, "{\\rtf", 5))
        return QStringLiteral("it is a Rich Text Format document (.rtf), which this program cannot read");
    // A zip starts with a local file header, or, when it holds no entries, with its
    // end-of-central-directory record.
    if (startsWith(bytes, "PK\x03\x04", 4) || startsWith(bytes, "PK\x05\x06", 4))
        return describeZip(bytes);
    // Only the first HeadSize bytes are searched for the namespace, so a file whose namespace
    // appears later is reported as unknown.
    if (startsWith(bytes, "<?xml", 5) && bytes.left(HeadSize).contains("urn:oasis:names:tc:opendocument"))
        return QStringLiteral("it is a flat OpenDocument file (.fodt), which this program cannot read");
    return QStringLiteral("it is not a word-processing document this program can read (unknown format)");
}

void registerFormat(const QString &name, FormatOpener opener)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    // Formats are appended, so they are tried in the order they were registered.
    r.formats.push_back(Format{name, std::move(opener)});
}

// The flag is set and the lock released before registering. registerFormat locks the same
// non-recursive mutex itself, so holding it here would deadlock.
void registerBuiltInFormats()
{
    {
        Registry &r = registry();
        const std::lock_guard lock(r.mutex);
        if (r.builtInsRegistered)
            return;
        r.builtInsRegistered = true;
    }
    registerFormat(QStringLiteral("Office Open XML"), [](const QString &path, const QByteArray &head) -> std::unique_ptr<Document> {
        // Anything not starting with a zip local header returns null, which hands the file to the
        // next opener.
        if (!startsWith(head, "PK\x03\x04", 4))
            return nullptr;
        return ooxml::WordDocument::open(path, readDocumentFile(path));
    });
    // The OpenDocument opener and the converter for legacy formats register here, after the
    // Office Open XML one: both may be handed files that start like a zip.
    registerFormat(QStringLiteral("OpenDocument text"), odf::OdfDocument::open);
    registerFormat(QStringLiteral("Word 97-2003 and RTF through LibreOffice"), convert::openLegacyDocument);
}

// The list is copied under the lock so that openers run without holding the mutex. The first
// opener to return a document wins.
std::unique_ptr<Document> openDocument(const QString &path)
{
    registerBuiltInFormats();
    const QByteArray head = readDocumentHead(path, HeadSize);
    std::vector<Format> formats;
    {
        Registry &r = registry();
        const std::lock_guard lock(r.mutex);
        formats = r.formats;
    }
    for (const Format &format : formats) {
        if (std::unique_ptr<Document> document = format.opener(path, head))
            return document;
    }
    // Reached only when every opener returned null. The whole file is read then to describe it.
    failDocument(path, describeUnreadableFile(readDocumentFile(path)));
}

} // namespace orv::engine
