// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "word/Dictionaries.h"
#include "word/Speller.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

namespace orv::word {

// The dictionaries of one run: the chosen one for text that names no language, and one for each
// language the documents mark. Each is loaded the first time a document needs it and then shared by
// every worker of the run; all members are safe to call from several threads at once.
//
// A marked language takes, in this order: the installed dictionary of that language and region
// ("fr-FR" takes fr_FR); the chosen one when it is of the same language ("en-ZW" takes en_US when
// en_US is chosen); any installed dictionary of that language (the first by code); otherwise none,
// and the text is left alone. The user's own words count in every one of them.
class LanguageDictionaries
{
public:
    // chosen: the dictionary for unmarked text, with the user's words added. installed: what may be
    // loaded for the marked languages. ignoreMarks: every text takes the chosen dictionary.
    LanguageDictionaries(std::shared_ptr<const Speller> chosen, QList<InstalledDictionary> installed,
                         bool ignoreMarks = false);

    // The run's dictionaries from the installed ones and the chosen one.
    static std::shared_ptr<const LanguageDictionaries> forRun(std::shared_ptr<const Speller> chosen,
                                                              bool ignoreMarks = false);

    // The dictionary for text marked with a language tag ("fr-FR", "de", "" for none), or null when
    // none is installed for it.
    std::shared_ptr<const Speller> forLanguage(const QString &tag) const;
    const std::shared_ptr<const Speller> &chosen() const { return m_chosen; }

    // The dictionary code ("fr_FR") that a tag ("fr-FR", "FR_fr", "fr") names, and its language.
    static QString codeOfTag(const QString &tag);
    static QString languageOf(const QString &code);

private:
    std::shared_ptr<const Speller> pick(const QString &tag) const;

    std::shared_ptr<const Speller> m_chosen;
    QList<InstalledDictionary> m_installed;
    bool m_ignoreMarks = false;
    mutable std::mutex m_mutex;
    mutable QHash<QString, std::shared_ptr<const Speller>> m_byTag; // null: none for that tag
};

} // namespace orv::word
