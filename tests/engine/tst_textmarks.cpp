// SPDX-License-Identifier: GPL-3.0-or-later
// Language and "do not check" marks: how each format works them out through its styles, and that a
// replace-all changes only the text it is allowed to.
#include "engine/Document.h"
#include "support/DocxFixture.h"
#include "support/OdtFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace orv::engine;
using namespace Qt::StringLiterals;

namespace {

// A .docx whose styles chain languages: defaults, a paragraph style based on another, a character
// style based on another that says "do not check", and a loop of w:basedOn.
orv::test::DocxFixture styledDocx()
{
    // The defaults give three languages: one for general text, one for East Asian text and one for
    // complex-script text. The tests expect a run to take the one that matches its script.
    orv::test::DocxFixture docx;
    docx.styles = uR"(<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/>
</w:rPr></w:rPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="FrenchBase"><w:rPr><w:lang w:val="fr-FR"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="French"><w:basedOn w:val="FrenchBase"/></w:style>
<w:style w:type="character" w:styleId="CodeBase"><w:rPr><w:noProof/></w:rPr></w:style>
<w:style w:type="character" w:styleId="Code"><w:basedOn w:val="CodeBase"/></w:style>
<w:style w:type="paragraph" w:styleId="Loop1"><w:basedOn w:val="Loop2"/></w:style>
<w:style w:type="paragraph" w:styleId="Loop2"><w:basedOn w:val="Loop1"/></w:style>)"_s;
    // Six paragraphs, in order: default text; a French-styled paragraph with a German run;
    // Code-styled text with the check turned off again on its second run; a right-to-left run and
    // East Asian text; a paragraph in the looping style; and a run marked as having no linguistic
    // content.
    docx.rawBody = uR"(<w:p><w:r><w:t>teh plain</w:t></w:r></w:p>
<w:p><w:pPr><w:pStyle w:val="French"/></w:pPr><w:r><w:t xml:space="preserve">les teh </w:t></w:r><w:r><w:rPr><w:lang w:val="de-DE"/></w:rPr><w:t>Straße</w:t></w:r></w:p>
<w:p><w:r><w:rPr><w:rStyle w:val="Code"/></w:rPr><w:t xml:space="preserve">sed teh </w:t></w:r><w:r><w:rPr><w:rStyle w:val="Code"/><w:noProof w:val="0"/></w:rPr><w:t>checked</w:t></w:r></w:p>
<w:p><w:r><w:rPr><w:rtl/></w:rPr><w:t xml:space="preserve">abc </w:t></w:r><w:r><w:t>中文</w:t></w:r></w:p>
<w:p><w:pPr><w:pStyle w:val="Loop1"/></w:pPr><w:r><w:t>loop</w:t></w:r></w:p>
<w:p><w:r><w:rPr><w:lang w:val="zxx"/></w:rPr><w:t>none</w:t></w:r></w:p>)"_s;
    return docx;
}

// The same for OpenDocument: the paragraphs' default style, a paragraph style through its parent,
// spans with their own languages, "zxx" and "none".
orv::test::OdtFixture styledOdt()
{
    // The default paragraph style carries the three language pairs. "Code" sets language "zxx"
    // with country "none", and the automatic style T2 sets language "none".
    orv::test::OdtFixture odt;
    odt.styles = uR"(<style:default-style style:family="paragraph"><style:text-properties fo:language="en" fo:country="US"
 style:language-asian="zh" style:country-asian="CN" style:language-complex="ar" style:country-complex="SA"/></style:default-style>
<style:style style:name="FrenchBase" style:family="paragraph"><style:text-properties fo:language="fr" fo:country="FR"/></style:style>
<style:style style:name="French" style:family="paragraph" style:parent-style-name="FrenchBase"/>
<style:style style:name="Code" style:family="text"><style:text-properties fo:language="zxx" fo:country="none"/></style:style>
<style:style style:name="Loop1" style:family="paragraph" style:parent-style-name="Loop2"/>
<style:style style:name="Loop2" style:family="paragraph" style:parent-style-name="Loop1"/>)"_s;
    // P1 reaches the French language only through two parents, French and then FrenchBase; T1
    // gives a span its own German language.
    odt.automaticStyles = uR"(<style:style style:name="P1" style:family="paragraph" style:parent-style-name="French"/>
<style:style style:name="T1" style:family="text"><style:text-properties fo:language="de" fo:country="DE"/></style:style>
<style:style style:name="T2" style:family="text"><style:text-properties fo:language="none"/></style:style>)"_s;
    // The same six paragraphs as the .docx, except the right-to-left paragraph holds right-to-left
    // letters; the .docx marks its run with w:rtl instead.
    odt.rawBody = uR"(<text:p>teh plain</text:p><text:p text:style-name="P1">les teh <text:span text:style-name="T1">Straße</text:span></text:p><text:p><text:span text:style-name="Code">sed teh </text:span><text:span text:style-name="T2">checked</text:span></text:p><text:p>مرحبا 中文</text:p><text:p text:style-name="Loop1">loop</text:p><text:p><text:span text:style-name="Code">none</text:span></text:p>)"_s;
    return odt;
}

// Returns the mark of the first span whose half-open range holds position: a span starting at 4
// with length 3 covers 4, 5 and 6 but not 7. A default TextMark is returned when no span covers
// the position.
TextMark markAt(const std::vector<MarkedSpan> &spans, qsizetype position)
{
    for (const MarkedSpan &span : spans) {
        if (span.start <= position && position < span.start + span.length)
            return span.mark;
    }
    return {};
}

} // namespace

class TestTextMarks : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before every test function and before every data row, so each row writes
    // its document into a fresh folder.
    void init();
    void marksFollowTheStyleChains_data();
    void marksFollowTheStyleChains();
    void replaceAllKeepsToItsLanguage_data();
    void replaceAllKeepsToItsLanguage();
    void libreOfficeWrittenStyleChains();

private:
    QString write(const QString &format);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTextMarks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestTextMarks::write(const QString &format)
{
    // Any format other than "docx" is written as .odt. A failed write gives an empty path, which
    // then goes to openDocument.
    const QString path = m_dir->filePath(u"marked."_s + format);
    const bool written = format == u"docx"_s ? styledDocx().write(path) : styledOdt().write(path);
    return written ? path : QString();
}

void TestTextMarks::marksFollowTheStyleChains_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("noProof");
    // One expectation shared by both formats: the word looked up, the language expected, and
    // whether checking is off. The language is ignored when checking is off.
    struct Row
    {
        const char *name;
        QString word;
        QString language;
        bool noProof;
    };
    const Row rows[] = {
        {"defaults", u"plain"_s, u"en-US"_s, false},
        {"paragraph style through its parent", u"les"_s, u"fr-FR"_s, false},
        {"run or span over its paragraph", u"Straße"_s, u"de-DE"_s, false},
        {"do not check through a style", u"sed"_s, QString(), true},
        {"right-to-left or complex text", u"\u0645\u0631\u062d\u0628\u0627"_s, u"ar-SA"_s, false},
        {"East Asian text", u"中文"_s, u"zh-CN"_s, false},
        {"a loop of styles ends", u"loop"_s, u"en-US"_s, false},
        {"no linguistic content", u"none"_s, QString(), true},
    };
    // Every row is added once per format, so the two formats must resolve the same style chains to
    // the same marks.
    for (const QString &format : {u"docx"_s, u"odt"_s}) {
        for (const Row &row : rows) {
            QString word = row.word;
            // The .docx marks its right-to-left run with w:rtl, whatever its letters.
            if (format == u"docx"_s && word.startsWith(QChar(0x0645)))
                word = u"abc"_s;
            QTest::addRow("%s: %s", qPrintable(format), row.name) << format << word << row.language << row.noProof;
        }
    }
    // Turned off again on the run itself.
    QTest::addRow("docx: w:noProof off on the run") << u"docx"_s << u"checked"_s << u"en-US"_s << false;
    QTest::addRow("odt: language none") << u"odt"_s << u"checked"_s << QString() << true;
}

void TestTextMarks::marksFollowTheStyleChains()
{
    QFETCH(QString, format);
    QFETCH(QString, word);
    QFETCH(QString, language);
    QFETCH(bool, noProof);
    const auto document = openDocument(write(format));
    const QString text = document->mainStory().text();
    // The first occurrence of the word is the one looked up; each word appears once in the story.
    const qsizetype at = text.indexOf(word);
    QVERIFY2(at >= 0, qPrintable(text));
    // The mark is taken at the word's first character and then applied to the word itself. The row
    // for right-to-left and East Asian text expects a script-specific language from the same
    // defaults.
    const TextMark::Applied mark = markAt(document->mainStory().markedSpans(), at).appliedTo(word);
    QCOMPARE(mark.noProof, noProof);
    if (!noProof)
        QCOMPARE(mark.language, language);
}

// Each format runs with and without a revision set, so tracked replacements must honour the same
// filter.
void TestTextMarks::replaceAllKeepsToItsLanguage_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("tracked");
    for (const QString &format : {u"docx"_s, u"odt"_s}) {
        QTest::addRow("%s", qPrintable(format)) << format << false;
        QTest::addRow("%s, tracked", qPrintable(format)) << format << true;
    }
}

// Replace-all with a language filter changes only runs whose language the filter accepts. With no
// filter, it changes every language but still skips text on which checking is off.
void TestTextMarks::replaceAllKeepsToItsLanguage()
{
    QFETCH(QString, format);
    QFETCH(bool, tracked);
    const auto document = openDocument(write(format));
    if (tracked)
        document->setRevision(Revision{u"Tester"_s, QDateTime::currentDateTimeUtc()});
    // "teh" stands in English, French and "do not check" text: an English correction changes the
    // English one only.
    document->setReplaceFilter([](const QString &language) { return language == u"en-US"_s; });
    // Of the three "teh", only the one in "teh plain" has en-US; the French one fails the filter
    // and "sed teh" is not checked at all.
    QCOMPARE(document->mainStory().replaceAll(u"teh"_s, u"the"_s), 1);
    const QString text = document->mainStory().text();
    QVERIFY2(text.contains(u"the plain"_s) && text.contains(u"les teh"_s) && text.contains(u"sed teh"_s), qPrintable(text));
    // Without a filter every language may change, but never text marked "do not check".
    document->setReplaceFilter({});
    // One more: the French "teh". The English one was already replaced (or, when tracked, stands
    // as deleted text), and "sed teh" stays because checking is off there.
    QCOMPARE(document->mainStory().replaceAll(u"teh"_s, u"the"_s), 1);
    QVERIFY2(document->mainStory().text().contains(u"les the"_s), qPrintable(document->mainStory().text()));
    QVERIFY2(document->mainStory().text().contains(u"sed teh"_s), qPrintable(document->mainStory().text()));
}

void TestTextMarks::libreOfficeWrittenStyleChains()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is needed to write the documents");
    // A .docx with languages in a chain of paragraph styles (w:basedOn), a character style that says
    // "do not check", a run of its own and the document defaults; LibreOffice reads it and writes it
    // as .docx and .odt in its own way (its w:docDefaults and styles; style:parent-style-name and the
    // default style).
    orv::test::DocxFixture docx;
    // French reaches its language only through FrenchBase, which is itself based on Normal. Code
    // turns checking off and sets "zxx".
    docx.styles = uR"(<w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val="en-US"/></w:rPr></w:rPrDefault></w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
<w:style w:type="paragraph" w:styleId="FrenchBase"><w:name w:val="French Base"/><w:basedOn w:val="Normal"/><w:rPr><w:lang w:val="fr-FR"/></w:rPr></w:style>
<w:style w:type="paragraph" w:styleId="French"><w:name w:val="French"/><w:basedOn w:val="FrenchBase"/></w:style>
<w:style w:type="character" w:styleId="Code"><w:name w:val="Code"/><w:rPr><w:noProof/><w:lang w:val="zxx"/></w:rPr></w:style>)"_s;
    docx.rawBody = uR"(<w:p><w:r><w:t>plain english</w:t></w:r></w:p>
<w:p><w:pPr><w:pStyle w:val="French"/></w:pPr><w:r><w:t>les enfants</w:t></w:r></w:p>
<w:p><w:r><w:t xml:space="preserve">say </w:t></w:r><w:r><w:rPr><w:rStyle w:val="Code"/></w:rPr><w:t>sed awk</w:t></w:r></w:p>
<w:p><w:r><w:t xml:space="preserve">und </w:t></w:r><w:r><w:rPr><w:lang w:val="de-DE"/></w:rPr><w:t>Straße</w:t></w:r></w:p>)"_s;
    const QString source = m_dir->filePath(u"chains.docx"_s);
    QVERIFY(docx.write(source));
    // One private profile folder serves both conversions, so soffice neither reads nor changes the
    // runner's own profile. The -env:UserInstallation option takes it as a file URL.
    const QTemporaryDir profile;
    for (const QString &format : {u"docx"_s, u"odt"_s}) {
        // Each format gets its own output folder, named after the format, because both conversions
        // keep the source's base name "chains".
        const QString out = m_dir->filePath(format);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(soffice, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile.path()).toString(),
                                u"--headless"_s, u"--norestore"_s, u"--convert-to"_s, format, u"--outdir"_s, out, source});
        // A first start of soffice with an empty profile can be slow, hence the five-minute limit.
        QVERIFY2(process.waitForFinished(5 * 60 * 1000), "LibreOffice did not finish in time");
        const QString written = QDir(out).filePath(u"chains."_s + format);
        // With merged channels, soffice's own output is shown when the converted file is missing.
        QVERIFY2(QFile::exists(written), process.readAll().constData());

        const auto document = openDocument(written);
        const QString text = document->mainStory().text();
        const std::vector<MarkedSpan> spans = document->mainStory().markedSpans();
        // A word not found in the text gets the language "(missing)", so the language comparisons
        // fail and name the problem rather than reading a stray span.
        const auto applied = [&](const QString &word) {
            const qsizetype at = text.indexOf(word);
            return at < 0 ? TextMark::Applied{u"(missing)"_s, false} : markAt(spans, at).appliedTo(word);
        };
        QCOMPARE(applied(u"english"_s).language, u"en-US"_s);
        QCOMPARE(applied(u"enfants"_s).language, u"fr-FR"_s);
        QVERIFY2(applied(u"awk"_s).noProof, qPrintable(format));
        QVERIFY2(!applied(u"say"_s).noProof, qPrintable(format));
        QCOMPARE(applied(u"Stra\u00dfe"_s).language, u"de-DE"_s);
        // "und" is in a run with no language of its own, in a paragraph with the default style, so
        // it must fall back to the defaults and not take the German of the run beside it.
        QCOMPARE(applied(u"und"_s).language, u"en-US"_s);
    }
}

QTEST_GUILESS_MAIN(TestTextMarks)
#include "tst_textmarks.moc"
