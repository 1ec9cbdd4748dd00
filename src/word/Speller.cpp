// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/Speller.h"

#include "core/ErrorReport.h"
#include "word/SuggestionCache.h"
#include "word/WordRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <hunspell/hunspell.hxx>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

namespace orv::word {

namespace {

// Hunspell takes char paths, so the path is turned into the file system's local 8-bit encoding.
std::string toLocalPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Why a dictionary pair cannot be loaded, or "" when it looks loadable. Hunspell itself accepts a
// missing or empty file silently and then knows no words, so the files are checked first.
QString problemWithFiles(const QString &affPath, const QString &dicPath)
{
    // Both files must exist and be regular files, and the first one that fails is the one
    // reported.
    for (const QString &path : {affPath, dicPath}) {
        const QFileInfo info(path);
        if (!info.exists())
            return QStringLiteral("\"%1\" does not exist").arg(path);
        if (!info.isFile())
            return QStringLiteral("\"%1\" is not a file").arg(path);
    }
    QFile dic(dicPath);
    if (!dic.open(QIODevice::ReadOnly))
        return QStringLiteral("\"%1\" cannot be read: %2").arg(dicPath, dic.errorString());
    // The word list starts with its approximate word count, read as Hunspell reads it: after a
    // UTF-8 byte order mark (en_GB's list has one), the leading digits of the first line.
    QByteArray first = dic.readLine(64);
    if (first.startsWith("\xEF\xBB\xBF"))
        first.remove(0, 3);
    // readLine(64) reads at most 63 bytes. A first line "  49500\n" trims to "49500" and has 5
    // digits. A line starting "abc" has 0 digits and is rejected.
    first = first.trimmed();
    qsizetype digits = 0;
    while (digits < first.size() && first.at(digits) >= '0' && first.at(digits) <= '9')
        ++digits;
    if (digits == 0)
        return QStringLiteral("\"%1\" is not a Hunspell word list (it does not start with a word count)").arg(dicPath);
    // The .aff file is opened only to prove it can be read; its contents are not parsed here.
    QFile aff(affPath);
    if (!aff.open(QIODevice::ReadOnly))
        return QStringLiteral("\"%1\" cannot be read: %2").arg(affPath, aff.errorString());
    return {};
}

// Process-wide registry of loaded dictionaries and the default choice.
struct Registry
{
    std::mutex mutex;
    // Weak pointers do not keep a dictionary alive. Once its last user drops it, lock() yields
    // null and the next request loads it again. byLanguage holds strong pointers, so those
    // dictionaries stay loaded.
    QMap<QString, std::weak_ptr<const Speller>> byFiles; // key: aff + "\n" + dic
    QMap<QString, std::shared_ptr<const Speller>> byLanguage;
    QString defaultLanguage = QStringLiteral("en_US");
    // When null, defaultSpeller() falls back to forLanguage(defaultLanguage).
    std::shared_ptr<const Speller> defaultSpeller;
    // Its own lock: asking for the cache never waits for a dictionary being loaded.
    std::mutex cacheMutex;
    std::shared_ptr<SuggestionCache> suggestionCache;
};

Registry &registry()
{
    // A function-local static is built on first call, and C++ makes that first initialisation
    // thread-safe.
    static Registry r;
    return r;
}

} // namespace

// Converts between QString and the dictionary's encoding. UTF-8 and Latin-1 are converted by Qt;
// any other encoding Hunspell names goes through iconv.
class Speller::Codec
{
public:
    explicit Codec(const QString &hunspellEncoding)
    {
        const QString upper = hunspellEncoding.toUpper();
        // The comparison is case-insensitive through toUpper, so "utf-8" and "Utf8" both choose
        // Qt's UTF-8 conversion.
        if (upper == QLatin1String("UTF-8") || upper == QLatin1String("UTF8"))
            m_kind = Kind::Utf8;
        else if (upper == QLatin1String("ISO8859-1") || upper == QLatin1String("ISO-8859-1"))
            m_kind = Kind::Latin1;
        else {
            m_kind = Kind::Iconv;
            QString name = hunspellEncoding;
            if (name.startsWith(QLatin1String("microsoft-"), Qt::CaseInsensitive))
                name = name.mid(10); // "microsoft-cp1251" is iconv's "cp1251"
            m_iconvName = name.toStdString();
            // Check once that iconv knows it, so a bad name fails at load time.
            iconv_t probe = iconv_open(m_iconvName.c_str(), "UTF-8");
            if (probe == reinterpret_cast<iconv_t>(-1))
                throw core::Failure(QStringLiteral("the dictionary's encoding \"%1\" is not supported").arg(hunspellEncoding));
            iconv_close(probe);
        }
    }

    // The word in the dictionary's encoding, or nothing when the encoding cannot hold it.
    std::optional<std::string> encode(const QString &word) const
    {
        switch (m_kind) {
        case Kind::Utf8:
            return word.toUtf8().toStdString();
        case Kind::Latin1:
            // Qt's toLatin1 would turn a character above 0xFF into '?'. The check returns nothing
            // instead, so a changed word is never spelled.
            for (const QChar c : word) {
                if (c.unicode() > 0xFF)
                    return std::nullopt;
            }
            return word.toLatin1().toStdString();
        case Kind::Iconv:
            // Qt has no converter for these encodings, so the word goes to UTF-8 first and iconv
            // converts from there.
            return convert(word.toUtf8().toStdString(), m_iconvName.c_str(), "UTF-8");
        }
        return std::nullopt;
    }

    QString decode(const std::string &bytes) const
    {
        switch (m_kind) {
        case Kind::Utf8:
            return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        case Kind::Latin1:
            return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        case Kind::Iconv:
            if (const auto utf8 = convert(bytes, "UTF-8", m_iconvName.c_str()))
                return QString::fromStdString(*utf8);
            // When iconv cannot convert the bytes, they are read as Latin-1, so a suggestion still
            // comes back as some text.
            return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        }
        return {};
    }

private:
    enum class Kind { Utf8, Latin1, Iconv };

    // An iconv conversion with its own descriptor: descriptors keep shift state, so threads never
    // share one.
    static std::optional<std::string> convert(const std::string &in, const char *to, const char *from)
    {
        struct Descriptor
        {
            iconv_t cd;
            ~Descriptor()
            {
                if (cd != reinterpret_cast<iconv_t>(-1))
                    iconv_close(cd);
            }
        } d{iconv_open(to, from)};
        if (d.cd == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        // The buffer gives each input byte room for up to four output bytes, which covers a
        // single-byte encoding going to UTF-8. A conversion needing more room fails (E2BIG) and
        // yields nothing.
        std::string out(in.size() * 4 + 8, '\0');
        // POSIX iconv takes a non-const char pointer to its input, but it only reads through it.
        char *inPtr = const_cast<char *>(in.data());
        size_t inLeft = in.size();
        char *outPtr = out.data();
        size_t outLeft = out.size();
        if (iconv(d.cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
            return std::nullopt; // EILSEQ: a character the encoding does not have
        // outLeft is the room iconv did not fill. For 5 input bytes the buffer is 28 bytes; with
        // 22 left over, the result is 6 bytes long.
        out.resize(out.size() - outLeft);
        return out;
    }

    Kind m_kind = Kind::Utf8;
    std::string m_iconvName;
};

// Hunspell objects for suggestions that no thread uses at the moment.
struct HunspellPool
{
    std::string affPath;
    std::string dicPath;
    std::vector<std::string> addedWords; // in the dictionary's encoding, added to every object
    std::mutex mutex;
    std::vector<std::unique_ptr<Hunspell>> idle;

    // An idle object is reused when there is one. Otherwise a new one is loaded outside the lock,
    // so a slow load never blocks other threads' take() or giveBack(). The pool grows to the most
    // threads that have suggested at once, and idle objects are kept until the pool goes.
    std::unique_ptr<Hunspell> take()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!idle.empty()) {
                std::unique_ptr<Hunspell> h = std::move(idle.back());
                idle.pop_back();
                return h;
            }
        }
        // Each new object gets the same added words as m_spell, so suggestions agree with what
        // spell() accepts.
        auto h = std::make_unique<Hunspell>(affPath.c_str(), dicPath.c_str());
        for (const std::string &word : addedWords)
            h->add(word);
        return h;
    }

    void giveBack(std::unique_ptr<Hunspell> h)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        idle.push_back(std::move(h));
    }
};

Speller::Speller(QString language, QString affPath, QString dicPath, QStringList addedWords)
    : m_language(std::move(language)), m_affPath(std::move(affPath)), m_dicPath(std::move(dicPath)),
      m_addedWords(std::move(addedWords)), m_suggestPool(std::make_unique<HunspellPool>())
{
    m_suggestPool->affPath = toLocalPath(m_affPath);
    m_suggestPool->dicPath = toLocalPath(m_dicPath);
    // The first pool object is never given back: it serves spell() alone, behind m_spellMutex. The
    // dictionary's encoding is only known once it has loaded, so the Codec is built after it. An
    // unknown encoding makes the Codec throw core::Failure.
    m_spell = m_suggestPool->take();
    m_encoding = QString::fromStdString(m_spell->get_dict_encoding());
    m_codec = std::make_unique<Codec>(m_encoding);
    // With no added words, m_wordListIdentity stays empty, and identity() then adds nothing for
    // words.
    if (m_addedWords.isEmpty())
        return;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    std::vector<std::string> &encoded = m_suggestPool->addedWords;
    encoded.reserve(size_t(m_addedWords.size()));
    // The hash covers every word, even one the encoding cannot hold. Such a word is left out of
    // m_spell and of the pool.
    for (const QString &word : std::as_const(m_addedWords)) {
        hash.addData(word.toUtf8());
        // The separator keeps ["ab", "c"] and ["a", "bc"] from hashing alike.
        hash.addData(QByteArrayView("\n", 1));
        if (auto bytes = m_codec->encode(word)) {
            m_spell->add(*bytes);
            encoded.push_back(std::move(*bytes));
        }
    }
    m_wordListIdentity = QString::fromLatin1(hash.result().toHex());
}

Speller::~Speller() = default;

bool Speller::spell(const std::string &encoded) const
{
    const std::lock_guard<std::mutex> lock(m_spellMutex);
    return m_spell->spell(encoded);
}

bool Speller::isCorrect(const QString &word) const
{
    // A word the encoding cannot hold still gets its other forms tried. In a Latin-1 dictionary
    // "ﬁrst" cannot be encoded, but its NFKC form "first" can.
    const auto encoded = m_codec->encode(word);
    if (encoded && spell(*encoded))
        return true;
    return correctInAnotherForm(word);
}

bool Speller::correctInAnotherForm(const QString &word) const
{
    if (correctWithoutAccents(word))
        return true;
    const QString compatible = word.normalized(QString::NormalizationForm_KC);
    // An unchanged NFKC form has already had its accentless form tried, so there is nothing more
    // to try.
    if (compatible == word)
        return false;
    const auto encoded = m_codec->encode(compatible);
    return (encoded && spell(*encoded)) || correctWithoutAccents(compatible);
}

bool Speller::correctWithoutAccents(const QString &word) const
{
    // When stripping accents changes nothing, this form adds nothing to the plain lookup already
    // made.
    const QString plain = WithoutAccents(word);
    if (plain == word)
        return false;
    const auto encoded = m_codec->encode(plain);
    return encoded && spell(*encoded);
}

QStringList Speller::suggestions(const QString &word) const
{
    {
        // The lock is released before the slow work. Two threads asking for the same new word may
        // both compute it, and the later insert replaces the earlier.
        const std::lock_guard<std::mutex> lock(m_cacheMutex);
        const auto found = m_suggestionCache.constFind(word);
        if (found != m_suggestionCache.cend())
            return *found;
    }
    QStringList result;
    // A word the encoding cannot hold gets an empty list. That list is cached like any other.
    if (const auto encoded = m_codec->encode(word)) {
        // suggest() offers alternatives even for a correct word; a correct word has none here.
        if (!spell(*encoded) && !correctInAnotherForm(word)) {
            // The cache holds Hunspell's own list; the split-word filter applies after it.
            const QStringList hunspell = hunspellSuggestions(word, *encoded);
            result.reserve(hunspell.size());
            for (const QString &suggestion : hunspell) {
                // With word "untill", a suggestion "until l" is dropped by splitsWord. "Haus-" is
                // dropped by isWordPart, and with word "bzw", "bzw." is dropped by addsFullStop.
                if (!splitsWord(word, suggestion) && !isWordPart(suggestion) && !addsFullStop(word, suggestion))
                    result.append(suggestion);
            }
        }
    }
    const std::lock_guard<std::mutex> lock(m_cacheMutex);
    // Empty lists are cached too, so a correct word is not checked again on the next request.
    m_suggestionCache.insert(word, result);
    return result;
}

bool Speller::splitsWord(const QString &word, const QString &suggestion)
{
    if (suggestion.size() != word.size() + 1)
        return false;
    const QStringView split(suggestion);
    // A cut runs from 1 to size−1, so the separator is never the first or last character. For word
    // "aftre" and suggestion "aft-re", cut 3 finds '-'. "aft" matches "aft", and "re" after the
    // hyphen matches word.mid(3) "re".
    for (qsizetype cut = 1; cut < word.size(); ++cut) {
        if (split.at(cut) != u' ' && split.at(cut) != u'-')
            continue;
        if (split.left(cut).compare(QStringView(word).left(cut), Qt::CaseInsensitive) == 0
            && split.mid(cut + 1).compare(QStringView(word).mid(cut), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool Speller::isWordPart(const QString &suggestion)
{
    return suggestion.startsWith(u'-') || suggestion.endsWith(u'-');
}

bool Speller::addsFullStop(const QString &word, const QString &suggestion)
{
    // For word "bzw" and suggestion "bzw.": 4 is 3+1, the suggestion ends in '.', and "bzw"
    // matches ignoring case.
    return suggestion.size() == word.size() + 1 && suggestion.endsWith(u'.')
        && QStringView(suggestion).chopped(1).compare(word, Qt::CaseInsensitive) == 0;
}

QStringList Speller::hunspellSuggestions(const QString &word, const std::string &encoded) const
{
    // The shared cache is asked first, keyed by identity(), so dictionaries with different files
    // or added words never share entries.
    const std::shared_ptr<SuggestionCache> cache = suggestionCache();
    if (cache) {
        if (std::optional<QStringList> remembered = cache->find(identity(), word))
            return *std::move(remembered);
    }
    // The object is given back right after suggest(), so it can serve another thread.
    std::unique_ptr<Hunspell> h = m_suggestPool->take();
    const std::vector<std::string> found = h->suggest(encoded);
    m_suggestPool->giveBack(std::move(h));
    QStringList result;
    result.reserve(qsizetype(found.size()));
    for (const std::string &s : found)
        result.append(m_codec->decode(s));
    {
        const std::lock_guard<std::mutex> lock(m_cacheMutex);
        // The counter shares m_cacheMutex with the per-word cache, and only real suggest() runs
        // reach it.
        ++m_suggestCalls;
    }
    if (cache)
        cache->insert(identity(), word, result);
    return result;
}

QByteArray Speller::identity() const
{
    // call_once computes the hash once even under concurrent calls. Each file is read whole on the
    // first call.
    std::call_once(m_identityOnce, [this] {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(QByteArrayLiteral("Hunspell " ORV_HUNSPELL_VERSION));
        for (const QString &path : {m_affPath, m_dicPath}) {
            QFile file(path);
            // Unreadable now (it loaded a moment ago): a key no other dictionary has, so nothing
            // wrong is ever answered from the cache.
            const QByteArray contents =
                file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("unreadable ") + path.toUtf8();
            // Each file's length and a NUL go in before its bytes. Files "ab" and "c" therefore
            // hash differently from "a" and "bc".
            hash.addData(QByteArray::number(contents.size()) + '\0');
            hash.addData(contents);
        }
        // The words added from the user's lists change what is correct, and so what is suggested.
        if (!m_wordListIdentity.isEmpty())
            hash.addData(QByteArrayLiteral("words ") + m_wordListIdentity.toLatin1());
        m_identity = hash.result();
    });
    return m_identity;
}

int Speller::suggestCalls() const
{
    const std::lock_guard<std::mutex> lock(m_cacheMutex);
    return m_suggestCalls;
}

QStringList Speller::searchFolders()
{
    QStringList folders;
    const QString dicPath = qEnvironmentVariable("DICPATH");
    // Empty pieces are skipped, so "/a::/b" gives /a and /b. These folders come before the fixed
    // ones, so a dictionary found there wins.
    for (const QString &folder : dicPath.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.append(folder);
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell/dicts")
            << QStringLiteral("/usr/local/share/hunspell");
    return folders;
}

std::shared_ptr<const Speller> Speller::fromFiles(const QString &affPath, const QString &dicPath)
{
    // Absolute paths let a relative and an absolute name of the same file share one registry
    // entry.
    const QString aff = QFileInfo(affPath).absoluteFilePath();
    const QString dic = QFileInfo(dicPath).absoluteFilePath();
    const QString key = aff + QLatin1Char('\n') + dic;
    Registry &r = registry();
    // Loading takes a while; holding the lock keeps two threads from loading the same files twice.
    const std::lock_guard<std::mutex> lock(r.mutex);
    if (auto existing = r.byFiles.value(key).lock())
        return existing;
    const QString problem = problemWithFiles(aff, dic);
    if (!problem.isEmpty())
        throw core::Failure(QStringLiteral("The spelling dictionary \"%1\" could not be loaded: %2.").arg(dic, problem));
    std::shared_ptr<const Speller> speller;
    try {
        // The constructor is private, so the object is made with new rather than make_shared. The
        // language is the file name without its last extension: "en_US.dic" gives "en_US".
        speller.reset(new Speller(QFileInfo(dic).completeBaseName(), aff, dic));
    } catch (const core::Failure &failure) {
        throw core::Failure(QStringLiteral("The spelling dictionary \"%1\" could not be loaded: %2.").arg(dic, failure.description()));
    }
    // Nothing is stored when loading throws, so a later call tries the files again.
    r.byFiles.insert(key, speller);
    return speller;
}

std::shared_ptr<const Speller> Speller::withWords(const std::shared_ptr<const Speller> &base, QStringList words)
{
    // Empties are removed, the words sorted and repeats dropped. So {"b", "a", "a"} and {"a", "b"}
    // give the same key and the same identity.
    words.removeAll(QString());
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    // A base that carries added words, given an empty list, yields a speller with the base's files
    // and no added words.
    if (words.isEmpty() && base->m_addedWords.isEmpty())
        return base;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &word : std::as_const(words)) {
        hash.addData(word.toUtf8());
        hash.addData(QByteArrayView("\n", 1));
    }
    // The third line keeps this key from ever equalling fromFiles' two-line key for the same
    // files.
    const QString key = base->m_affPath + QLatin1Char('\n') + base->m_dicPath + QLatin1Char('\n')
        + QString::fromLatin1(hash.result().toHex());
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    if (auto existing = r.byFiles.value(key).lock())
        return existing;
    // The files are loaded again for the new speller, so the base's Hunspell objects are never
    // changed.
    std::shared_ptr<const Speller> speller(new Speller(base->m_language, base->m_affPath, base->m_dicPath, std::move(words)));
    r.byFiles.insert(key, speller);
    return speller;
}

std::shared_ptr<const Speller> Speller::forLanguage(const QString &language)
{
    Registry &r = registry();
    {
        const std::lock_guard<std::mutex> lock(r.mutex);
        if (auto known = r.byLanguage.value(language))
            return known;
    }
    const QStringList folders = searchFolders();
    QStringList problems;
    // A language name is a file name, never a path.
    const bool plainName = !language.isEmpty() && !language.contains(QLatin1Char('/')) && language != QLatin1String(".")
        && language != QLatin1String("..");
    if (plainName) {
        for (const QString &folder : folders) {
            const QDir dir(folder);
            const QString aff = dir.filePath(language + QStringLiteral(".aff"));
            const QString dic = dir.filePath(language + QStringLiteral(".dic"));
            // A folder is skipped only when both files are missing. With one present, fromFiles
            // reports the missing partner as a problem.
            if (!QFileInfo::exists(aff) && !QFileInfo::exists(dic))
                continue;
            try {
                auto speller = fromFiles(aff, dic);
                const std::lock_guard<std::mutex> lock(r.mutex);
                // Two threads racing here both get the object fromFiles shares through byFiles.
                // The second insert stores that same object.
                r.byLanguage.insert(language, speller); // kept for the life of the process
                return speller;
            } catch (const core::Failure &failure) {
                problems.append(failure.description());
            }
        }
    }
    QString description = QStringLiteral("No spelling dictionary for the language \"%1\" could be loaded. Searched: %2.")
                              .arg(language, folders.join(QStringLiteral(", ")));
    // Each folder's failure is added after the list of folders searched.
    if (!problems.isEmpty())
        description += QLatin1Char(' ') + problems.join(QLatin1Char(' '));
    throw core::Failure(description);
}

std::shared_ptr<const Speller> Speller::defaultSpeller()
{
    QString language;
    {
        Registry &r = registry();
        const std::lock_guard<std::mutex> lock(r.mutex);
        // A speller installed with setDefault wins over defaultLanguage.
        if (r.defaultSpeller)
            return r.defaultSpeller;
        language = r.defaultLanguage;
    }
    return forLanguage(language);
}

QString Speller::defaultLanguage()
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    return r.defaultLanguage;
}

void Speller::setDefaultLanguage(const QString &language)
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    // A speller installed with setDefault still wins; the new language is used from the next
    // defaultSpeller() call once that speller is cleared.
    r.defaultLanguage = language;
}

void Speller::setSuggestionCache(std::shared_ptr<SuggestionCache> cache)
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.cacheMutex);
    r.suggestionCache = std::move(cache);
}

std::shared_ptr<SuggestionCache> Speller::suggestionCache()
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.cacheMutex);
    // The caller gets its own shared_ptr, so a cache replaced meanwhile stays alive while that
    // caller still uses it.
    return r.suggestionCache;
}

void Speller::setDefault(std::shared_ptr<const Speller> speller)
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    // Passing nullptr clears it, and defaultSpeller() then loads by defaultLanguage again.
    r.defaultSpeller = std::move(speller);
}

} // namespace orv::word
