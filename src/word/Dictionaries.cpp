// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/Dictionaries.h"

#include "word/Speller.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace orv::word {

QList<InstalledDictionary> FindInstalledDictionaries()
{
    QList<InstalledDictionary> found;
    // Codes already taken. Folders are walked in searchFolders() order, so the first folder
    // holding a full pair wins.
    QSet<QString> seen;
    for (const QString &folder : Speller::searchFolders()) {
        const QDir dir(folder);
        const QFileInfoList dics = dir.entryInfoList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &dic : dics) {
            // completeBaseName drops only the last suffix: "en_GB.dic" gives "en_GB", and
            // "a.b.dic" gives "a.b".
            const QString code = dic.completeBaseName();
            const QString aff = dir.filePath(code + QStringLiteral(".aff"));
            // A .dic without its .aff is skipped before its code is marked seen, so a later folder
            // may still supply that code.
            if (seen.contains(code) || !QFileInfo(aff).isFile())
                continue;
            seen.insert(code);
            found.append({code, aff, dic.absoluteFilePath()});
        }
    }
    // This is QString's case-sensitive order, so "en_GB" comes before "en_US" and uppercase comes
    // before lowercase.
    std::sort(found.begin(), found.end(),
              [](const InstalledDictionary &a, const InstalledDictionary &b) { return a.code < b.code; });
    return found;
}

QString DictionaryDisplayName(const QString &code)
{
    // QLocale falls back to a near or to the "C" locale for a code it cannot read ("en_TEST" gives
    // en_US): a name is only shown when QLocale read the code as it is written.
    const QLocale locale(code);
    QString written = code;
    written.replace(QLatin1Char('-'), QLatin1Char('_'));
    const bool hasTerritory = written.contains(QLatin1Char('_'));
    // For "en-GB", written is "en_GB" and read is locale.name(), "en_GB". For "de", read keeps
    // only the "de" of "de_DE".
    const QString read = hasTerritory ? locale.name() : locale.name().section(QLatin1Char('_'), 0, 0);
    if (locale.language() == QLocale::C || read != written)
        return code;
    QString name = QLocale::languageToString(locale.language());
    if (hasTerritory)
        name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(locale.territory()));
    // For "de" this gives "German - de", with no territory in brackets.
    return name + QStringLiteral(" - ") + code;
}

DictionaryChoice ChooseDictionary(const QString &stored, const QList<InstalledDictionary> &installed)
{
    const auto has = [&](const QString &code) {
        return std::any_of(installed.cbegin(), installed.cend(),
                           [&](const InstalledDictionary &d) { return d.code == code; });
    };
    if (has(stored))
        return {stored, {}};
    // Nothing to fall back on: code stays empty and the note names the stored code.
    if (installed.isEmpty())
        return {{}, QStringLiteral("No spelling dictionary is installed (looked for %1 and others).").arg(stored)};
    // Stored "fr_FR" with de_DE and it_IT installed gives de_DE, the first of installed in the
    // order it was given.
    const QString fallback = has(DefaultDictionaryCode()) ? DefaultDictionaryCode() : installed.constFirst().code;
    return {fallback, QStringLiteral("The dictionary %1 is not installed; using %2.").arg(stored, fallback)};
}

QString LocaleDictionaryCode()
{
    const QString code = QLocale::system().name(); // "de_DE"; "C" for the C locale
    // Only an exact match counts ("de_DE" never takes a "de" dictionary), and each call scans the
    // folders afresh.
    for (const InstalledDictionary &dictionary : FindInstalledDictionaries()) {
        if (dictionary.code == code)
            return code;
    }
    return DefaultDictionaryCode();
}

} // namespace orv::word
