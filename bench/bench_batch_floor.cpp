// SPDX-License-Identifier: GPL-3.0-or-later
// The least work a batch check of a folder of documents can do, to compare orvanite-batch with:
// each document read once through the engine, Hunspell's spell() on every word (runs of A-Z/a-z),
// suggest() once per distinct misspelt word, and each document saved once under another name.
//
//   bench_batch_floor INDIR OUTDIR [LANG]
//
// Prints the counts and the time it took; time the whole process from outside to compare it with
// an orvanite-batch run over the same folder.
#include "word/Speller.h"
#include "word/Word1.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>

#include <hunspell/hunspell.hxx>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_batch_floor INDIR OUTDIR [LANG]\n");
        return 2;
    }
    const QString inDir = args.at(1);
    const QString outDir = args.at(2);
    const QString language = args.value(3, QStringLiteral("en_US"));
    QDir().mkpath(outDir);

    QElapsedTimer clock;
    clock.start();
    // The engine's own reads and saves use the same dictionary lookup as the tool.
    const auto speller = orv::word::Speller::forLanguage(language);
    orv::word::Speller::setDefault(speller);
    Hunspell hunspell(speller->affPath().toLocal8Bit().constData(), speller->dicPath().toLocal8Bit().constData());

    qint64 tokens = 0;
    QSet<QString> suggested;
    const QStringList names = QDir(inDir).entryList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = inDir + QStringLiteral("/") + name;
        const QString text = orv::word::ReadDocumentText(path);
        QString word;
        auto check = [&] {
            ++tokens;
            const std::string bytes = word.toStdString(); // ASCII letters only
            if (!hunspell.spell(bytes) && !suggested.contains(word)) {
                suggested.insert(word);
                (void)hunspell.suggest(bytes);
            }
            word.clear();
        };
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
                word += ch;
            else if (!word.isEmpty())
                check();
        }
        if (!word.isEmpty())
            check();
        orv::word::SaveDocumentAs(path, outDir + QStringLiteral("/") + name);
    }
    std::printf("%lld documents, %lld words, %lld distinct misspelt words, %.3f s\n", qint64(names.size()), tokens,
                qint64(suggested.size()), clock.elapsed() / 1000.0);
    return 0;
}
