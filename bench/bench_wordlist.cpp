// SPDX-License-Identifier: GPL-3.0-or-later
// The user's word list at a million words: writing the file, reading it, and loading it into the
// speller with Hunspell's add(); then spell() of listed and unlisted words against the bare
// dictionary, and one suggest() on the loaded speller.
//
//   cmake --build <build> --target bench_wordlist && <build>/bin/bench_wordlist [words] [language]

#include "word/Speller.h"
#include "word/WordList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

using orv::word::Speller;

namespace {

// A made-up but word-like token: letters from a counter, capitalised every seventh.
QString madeUpWord(int n)
{
    static const char letters[] = "bcdfghjklmnpqrstvwxzaeiouy";
    QString word;
    int v = n + 1;
    while (v > 0) {
        word += QLatin1Char(letters[v % 26]);
        v /= 26;
    }
    word += QStringLiteral("ix");
    if (n % 7 == 0)
        word[0] = word[0].toUpper();
    return word;
}

} // namespace

int main(int argc, char **argv)
{
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const QString language = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("en_US");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Orvanite.words"));

    QElapsedTimer timer;
    timer.start();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes += madeUpWord(i).toUtf8() + '\n';
        file.write(bytes);
    }
    std::printf("list of %d words, %.1f MB, written in %lld ms\n", count, QFileInfo(path).size() / 1e6,
                timer.elapsed());

    const auto base = Speller::forLanguage(language);
    timer.restart();
    const orv::word::WordList list = orv::word::ReadWordList(path);
    const qint64 readMs = timer.elapsed();
    timer.restart();
    const auto speller = Speller::withWords(base, list.words);
    const qint64 loadMs = timer.elapsed();
    std::printf("read: %lld ms, sort and add to %s: %lld ms (total %lld ms)\n", readMs, qPrintable(language), loadMs,
                readMs + loadMs);

    timer.restart();
    orv::word::AddToWordList(path, QStringLiteral("Quenmarkable"));
    std::printf("Add to Dictionary on that list (atomic rewrite): %lld ms\n", timer.elapsed());

    int listed = 0;
    timer.restart();
    for (int i = 0; i < 100000; ++i)
        listed += speller->isCorrect(madeUpWord(i * 7 % count)) ? 1 : 0;
    std::printf("spell() of 100,000 listed words: %lld ms, %d correct\n", timer.elapsed(), listed);
    const QStringList plain{QStringLiteral("the"), QStringLiteral("house"), QStringLiteral("colour"),
                            QStringLiteral("receive"), QStringLiteral("teh")};
    for (const auto &s : {base, speller}) {
        timer.restart();
        int correct = 0;
        for (int i = 0; i < 100000; ++i)
            correct += s->isCorrect(plain.at(i % plain.size())) ? 1 : 0;
        std::printf("spell() of 100,000 ordinary words, %s: %lld ms (%d correct)\n",
                    s == base ? "bare dictionary" : "with the list", timer.elapsed(), correct);
    }
    timer.restart();
    const QStringList suggestions = speller->suggestions(QStringLiteral("recieve"));
    std::printf("first suggest() with the list (a new Hunspell object gets the list too): %lld ms, %s\n",
                timer.elapsed(), qPrintable(suggestions.join(QStringLiteral(", "))));
    return 0;
}
