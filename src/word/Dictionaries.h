// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace orv::word {

// A Hunspell dictionary installed on the machine: a <code>.aff and <code>.dic pair.
struct InstalledDictionary
{
    QString code;     // "en_GB"
    QString affPath;
    QString dicPath;
};

// The dictionaries found where the hunspell command looks (Speller::searchFolders(): $DICPATH
// first, then the system folders), sorted by code. A code found in two folders counts once, from the
// first folder, as Speller::forLanguage() would load it. A .dic without its .aff is not listed.
QList<InstalledDictionary> FindInstalledDictionaries();

// The readable name of a dictionary's language with its code: "English (United Kingdom) - en_GB".
// A code Qt does not know ("en_TEST", "hyph_en") shows as the code alone.
QString DictionaryDisplayName(const QString &code);

// Which dictionary a run uses: the stored choice when it is installed, otherwise en_US, otherwise
// the first installed. note says what happened in one line when the stored one was not used; code
// is "" (with a note) when none is installed.
struct DictionaryChoice
{
    QString code;
    QString note;
};
DictionaryChoice ChooseDictionary(const QString &stored, const QList<InstalledDictionary> &installed);

// The default of the stored "Dictionary" setting.
inline QString DefaultDictionaryCode() { return QStringLiteral("en_US"); }

// The dictionary of the user's locale (LC_ALL, LC_MESSAGES, LANG: "de_DE.UTF-8" names de_DE) when it
// is installed, else DefaultDictionaryCode().
QString LocaleDictionaryCode();

} // namespace orv::word
