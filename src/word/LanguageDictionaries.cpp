// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/LanguageDictionaries.h"

#include "core/ErrorReport.h"

#include <QRegularExpression>

namespace orv::word {

LanguageDictionaries::LanguageDictionaries(std::shared_ptr<const Speller> chosen, QList<InstalledDictionary> installed,
                                           bool ignoreMarks)
    : m_chosen(std::move(chosen)), m_installed(std::move(installed)), m_ignoreMarks(ignoreMarks)
{
}

std::shared_ptr<const LanguageDictionaries> LanguageDictionaries::forRun(std::shared_ptr<const Speller> chosen,
                                                                         bool ignoreMarks)
{
    // The folders are scanned once here, and the list then stays fixed for the run.
    return std::make_shared<const LanguageDictionaries>(std::move(chosen), FindInstalledDictionaries(), ignoreMarks);
}

QString LanguageDictionaries::codeOfTag(const QString &tag)
{
    // Empty parts are dropped, so "fr--FR" gives fr and FR, and a tag of only separators gives an
    // empty code.
    const QStringList parts = tag.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    // The language is lower-cased and the region upper-cased: "EN-us" gives "en_US".
    QString code = parts.first().toLower();
    // The region is the first later part of two letters or three digits ("sr-Latn-RS" names RS).
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const bool letters = part.size() == 2 && part.at(0).isLetter() && part.at(1).isLetter();
        const bool digits = part.size() == 3 && part.at(0).isDigit() && part.at(1).isDigit() && part.at(2).isDigit();
        // Four-letter script parts are passed over, and "es-419" gives "es_419". A tag without a
        // region gives the language alone.
        if (letters || digits)
            return code + QLatin1Char('_') + part.toUpper();
    }
    return code;
}

QString LanguageDictionaries::languageOf(const QString &code)
{
    // The code is normalised first, so "EN-us" and "en_US" both give "en".
    return codeOfTag(code).section(QLatin1Char('_'), 0, 0);
}

std::shared_ptr<const Speller> LanguageDictionaries::forLanguage(const QString &tag) const
{
    // Answered without taking the lock or touching the cache.
    if (tag.isEmpty() || m_ignoreMarks)
        return m_chosen;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto known = m_byTag.constFind(tag);
        // A stored null is returned too, so a tag with no dictionary is searched for only once.
        if (known != m_byTag.cend())
            return *known;
    }
    // Loading takes a while; two workers asking at once may both load, and Speller shares the files.
    std::shared_ptr<const Speller> speller = pick(tag);
    const std::lock_guard<std::mutex> lock(m_mutex);
    // insert replaces whatever another worker stored meanwhile, and the caller gets the speller
    // that is now cached.
    return *m_byTag.insert(tag, speller);
}

std::shared_ptr<const Speller> LanguageDictionaries::pick(const QString &tag) const
{
    const QString code = codeOfTag(tag);
    const QString language = languageOf(code);
    if (language.isEmpty())
        return nullptr;
    const auto load = [this](const InstalledDictionary &dictionary) -> std::shared_ptr<const Speller> {
        // Files identical to chosen's reuse chosen itself rather than being loaded again.
        if (m_chosen && dictionary.affPath == m_chosen->affPath() && dictionary.dicPath == m_chosen->dicPath())
            return m_chosen;
        try {
            const auto base = Speller::fromFiles(dictionary.affPath, dictionary.dicPath);
            // Every other dictionary gets chosen's added words on top.
            return m_chosen ? Speller::withWords(base, m_chosen->addedWords()) : base;
        } catch (const core::Failure &) {
            return nullptr; // as if it were not installed
        }
    };
    for (const InstalledDictionary &dictionary : m_installed) {
        if (codeOfTag(dictionary.code) == code) {
            // A dictionary that fails to load is passed over for the next match.
            if (auto speller = load(dictionary))
                return speller;
        }
    }
    // This is checked before the other installed dictionaries of the language, so chosen wins over
    // them.
    if (m_chosen && languageOf(m_chosen->language()) == language)
        return m_chosen;
    for (const InstalledDictionary &dictionary : m_installed) {
        if (languageOf(dictionary.code) == language) {
            if (auto speller = load(dictionary))
                return speller;
        }
    }
    return nullptr;
}

} // namespace orv::word
