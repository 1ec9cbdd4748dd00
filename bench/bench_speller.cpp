// SPDX-License-Identifier: GPL-3.0-or-later
// Speller costs against raw Hunspell, in the same run:
//  1. suggestions for 1,000 distinct misspellings (Speller::suggestions vs spell() + suggest() on a
//     Hunspell object of its own), then the same words again (the cache);
//  2. CheckSpelling's n + 1 lookups per word through the object model;
//  3. spell() over many tokens from two threads: the Speller, one raw Hunspell object behind a mutex,
//     and a raw Hunspell object per thread, with one thread as the base.
// Usage: bench_speller [--spell-only] [language]   (default en_US, from the usual dictionary folders;
//        --spell-only leaves out the slow suggestion rounds)
#include "word/CheckSpelling.h"
#include "word/Speller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace orv::word;

namespace {

// Plain lower-case words of the dictionary (no flags with affixes), for misspellings and tokens.
QStringList dictionaryWords(const QString &dicPath, int minLength, int maxLength)
{
    QStringList words;
    QFile f(dicPath);
    if (!f.open(QIODevice::ReadOnly))
        return words;
    f.readLine();
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const QString word = line.section(QLatin1Char('/'), 0, 0);
        if (word.size() < minLength || word.size() > maxLength)
            continue;
        bool plain = true;
        for (const QChar c : word)
            plain = plain && c >= QLatin1Char('a') && c <= QLatin1Char('z');
        if (plain)
            words.append(word);
    }
    return words;
}

// One typing slip: two neighbours swapped, a letter dropped, doubled or replaced.
QString misspell(const QString &word, QRandomGenerator &random)
{
    QString w = word;
    const int i = int(random.bounded(w.size() - 1));
    switch (random.bounded(4)) {
    case 0:
        std::swap(w[i], w[i + 1]);
        break;
    case 1:
        w.remove(i, 1);
        break;
    case 2:
        w.insert(i, w[i]);
        break;
    default:
        w[i] = QChar(u'a' + random.bounded(26));
        break;
    }
    return w;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool spellOnly = args.removeAll(QStringLiteral("--spell-only")) > 0;
    const QString language = args.isEmpty() ? QStringLiteral("en_US") : args.first();

    QElapsedTimer t;
    t.start();
    const auto speller = Speller::forLanguage(language);
    std::printf("load %s (%s): %.1f ms\n", qPrintable(language), qPrintable(speller->encoding()), ms(t));

    const std::string aff = QFile::encodeName(speller->affPath()).toStdString();
    const std::string dic = QFile::encodeName(speller->dicPath()).toStdString();
    Hunspell raw(aff.c_str(), dic.c_str());

    // 1,000 distinct misspellings.
    QRandomGenerator random(20261213);
    const QStringList words = dictionaryWords(speller->dicPath(), 5, 10);
    // Two sets, one per round, so the Speller's cache is cold in both.
    QStringList misspeltAll;
    QSet<QString> seen;
    while (misspeltAll.size() < 2000) {
        const QString w = misspell(words.at(int(random.bounded(qsizetype(words.size())))), random);
        if (!seen.contains(w) && !raw.spell(w.toStdString())) {
            seen.insert(w);
            misspeltAll.append(w);
        }
    }
    const QStringList misspelt = misspeltAll.mid(0, 1000);

    for (int round = 0; round < 2 && !spellOnly; ++round) {
        const QStringList set = misspeltAll.mid(round * 1000, 1000);
        // Raw Hunspell, as the Speller asks it: spell() first, suggest() for a misspelling.
        qint64 rawCount = 0;
        const auto runRaw = [&] {
            QElapsedTimer timer;
            timer.start();
            for (const QString &w : set) {
                const std::string s = w.toStdString();
                if (!raw.spell(s))
                    rawCount += qint64(raw.suggest(s).size());
            }
            return ms(timer);
        };
        qint64 count = 0;
        const auto runSpeller = [&] {
            QElapsedTimer timer;
            timer.start();
            for (const QString &w : set)
                count += speller->suggestions(w).size();
            return ms(timer);
        };
        // The order alternates between rounds, so a change in machine load does not favour one side.
        double rawMs = 0, firstMs = 0;
        if (round == 0) {
            rawMs = runRaw();
            firstMs = runSpeller();
        } else {
            firstMs = runSpeller();
            rawMs = runRaw();
        }
        const double cachedMs = runSpeller();
        std::printf("round %d: 1000 misspellings: raw Hunspell %.0f ms (%lld suggestions), Speller %.0f ms (%.2fx), "
                    "again from the cache %.2f ms\n",
                    round + 1, rawMs, static_cast<long long>(rawCount), firstMs, firstMs / rawMs, cachedMs);
        if (count != 2 * rawCount)
            std::printf("  MISMATCH: Speller gave %lld suggestions, raw %lld\n", static_cast<long long>(count / 2),
                        static_cast<long long>(rawCount));
    }

    // CheckSpelling over the same (now cached) words.
    if (!spellOnly) {
        t.restart();
        qint64 total = 0;
        for (const QString &w : misspelt) {
            QStringList collection;
            total += CheckSpelling(*speller, w, collection);
        }
        std::printf("CheckSpelling, 1000 cached misspellings (%lld suggestions collected): %.2f ms\n",
                    static_cast<long long>(total), ms(t));
    }

    // spell() from two threads.
    const QStringList tokensSource = dictionaryWords(speller->dicPath(), 2, 12);
    QStringList tokenStrings;
    for (int i = 0; i < 400000; ++i) {
        QString w = tokensSource.at(int(random.bounded(qsizetype(tokensSource.size()))));
        if (i % 50 == 0)
            w = misspell(w, random);
        tokenStrings.append(w);
    }
    const auto half = tokenStrings.size() / 2;
    const auto runTwo = [&](auto &&spell) {
        std::atomic<int> correct{0};
        QElapsedTimer timer;
        timer.start();
        std::thread a([&] {
            int c = 0;
            for (qsizetype i = 0; i < half; ++i)
                c += spell(tokenStrings.at(i), 0);
            correct += c;
        });
        std::thread b([&] {
            int c = 0;
            for (qsizetype i = half; i < tokenStrings.size(); ++i)
                c += spell(tokenStrings.at(i), 1);
            correct += c;
        });
        a.join();
        b.join();
        return std::make_pair(ms(timer), correct.load());
    };

    // Five interleaved repetitions, the best of each kept: the machine's other load shifts single runs.
    std::mutex lock;
    double rawOne = 1e300, oneThread = 1e300, pool = 1e300, locked = 1e300, ownRaw = 1e300;
    // Two raw Hunspell objects, one per thread, without the Speller.
    Hunspell raw2(aff.c_str(), dic.c_str());
    int correct1 = 0, correctPool = 0, correctLocked = 0;
    for (int repetition = 0; repetition < 5; ++repetition) {
        t.restart();
        for (const QString &w : tokenStrings)
            raw.spell(w.toUtf8().toStdString());
        rawOne = std::min(rawOne, ms(t));

        t.restart();
        correct1 = 0;
        for (const QString &w : tokenStrings)
            correct1 += speller->isCorrect(w);
        oneThread = std::min(oneThread, ms(t));

        const auto p = runTwo([&](const QString &w, int) { return speller->isCorrect(w); });
        pool = std::min(pool, p.first);  // the Speller from two threads
        correctPool = p.second;
        const auto l = runTwo([&](const QString &w, int) {
            const std::string s = w.toUtf8().toStdString();
            const std::lock_guard<std::mutex> guard(lock);
            return raw.spell(s);
        });
        locked = std::min(locked, l.first);
        const auto o = runTwo([&](const QString &w, int thread) {
            Hunspell &h = thread == 0 ? raw : raw2;
            return h.spell(w.toUtf8().toStdString());
        });
        ownRaw = std::min(ownRaw, o.first);
        correctLocked = l.second;
    }
    std::printf("spell() of %lld tokens, best of 5: one thread: raw Hunspell %.0f ms, Speller %.0f ms; two threads: Speller %.0f ms, one "
                "Hunspell behind a mutex %.0f ms, a raw Hunspell per thread %.0f ms (correct: %d / %d / %d)\n",
                static_cast<long long>(tokenStrings.size()), rawOne, oneThread, pool, locked, ownRaw, correct1, correctPool,
                correctLocked);
    return 0;
}
