/*
 * Checks whether an instance can be made by loading the default en_US Hunspell dictionary and
 * spelling one common word with it. TestWordInstance is the entry point: it runs that probe,
 * counts an exception as failure, and on failure shows a fixed error text through MsgBox and then
 * calls the caller's end function.
 */
#include "word/Word1.h"

#include "shell/Prompts.h"

#include <QFileInfo>

#include <hunspell/hunspell.hxx>

#include <memory>

namespace orv::word {

bool CanCreateWordInstance()
{
    // An instance needs the default dictionary; loading it is the probe.
    const QString base = QStringLiteral("/usr/share/hunspell/en_US");
    const QString aff = base + QStringLiteral(".aff");
    const QString dic = base + QStringLiteral(".dic");
    // Both dictionary files must exist before Hunspell is built, so a missing dictionary returns
    // false without throwing.
    if (!QFileInfo::exists(aff) || !QFileInfo::exists(dic))
        return false;
    const auto speller = std::make_unique<Hunspell>(aff.toLocal8Bit().constData(), dic.toLocal8Bit().constData());
    // The dictionary counts as usable only when it accepts "the".
    return speller->spell(std::string("the"));
}

QString WordInstanceErrorText()
{
    // The numbered points are parted by a blank line in CRLF form.
    const QString gap = QStringLiteral("\r\n\r\n");
    return QStringLiteral("Error 842001. A normal instance of Word could not be created.") + gap
        + QStringLiteral("1. Please make sure Word is installed on this computer.") + gap
        + QStringLiteral("2. Please open Word normally and make sure a blank document opens immediately without any "
                         "interrupting window (such as an Word file recovery window).")
        + gap
        + QStringLiteral("3. Please make sure that when you double-click on a DOC or DOCX file that Word opens "
                         "normally without any interrupting messages.")
        + gap
        + QStringLiteral("4. All versions of Word are supported by this software except for the rare Word Starter "
                         "and Student editions.");
}

void TestWordInstance(void (*endProgram)())
{
    bool created = false;
    try {
        created = CanCreateWordInstance();
    } catch (...) {
        created = false; // the probe skips failing steps without a message
    }
    // Reached both when the probe returned false and when it threw.
    if (!created) {
        MsgBox(WordInstanceErrorText());
        endProgram();
    }
}

} // namespace orv::word
