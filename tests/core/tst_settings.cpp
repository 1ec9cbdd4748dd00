// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TempSettings.h"

#include "core/AppTitle.h"
#include "core/ErrorReport.h"
#include "core/Settings.h"
#include "core/DesktopFolder.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace orv;

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void storeKeepsTextsUnderQuenmarkOrvanite();
    void booleanConversion_data();
    void booleanConversion();
    void numberConversion_data();
    void numberConversion();
    void titleFromProductName_data();
    void titleFromProductName();
    void desktopFolderGetsSeparator();
    void desktopFolderOrHome_data();
    void desktopFolderOrHome();
};

// The store writes under the folder TempSettings provides, as the file read back at the end shows.
void TestSettings::storeKeepsTextsUnderQuenmarkOrvanite()
{
    test::TempSettings temp;
    // Missing keys give the default's text form.
    QCOMPARE(core::GetSetting(QStringLiteral("Option"), QStringLiteral("1")), QStringLiteral("1"));
    // BoolText(false) is "False", the text a missing boolean setting yields.
    QCOMPARE(core::GetSetting(QStringLiteral("Snapshot"), core::BoolText(false)), QStringLiteral("False"));

    core::SaveSetting(QStringLiteral("Text1"), QStringLiteral("/data/out/"));
    core::SaveSetting(QStringLiteral("Option3"), core::BoolText(true));
    core::SaveSetting(QStringLiteral("Snapshot"), QString());
    QCOMPARE(core::GetSetting(QStringLiteral("Text1"), QStringLiteral("x")), QStringLiteral("/data/out/"));
    // "True" as stored by BoolText(true) converts back to true; the default "0" is not used
    // because the key exists.
    QCOMPARE(core::ToBoolean(core::GetSetting(QStringLiteral("Option3"), QStringLiteral("0"))), true);
    // A stored "" is a value: the default no longer applies.
    QCOMPARE(core::GetSetting(QStringLiteral("Snapshot"), QStringLiteral("False")), QString());
    // Saving again overwrites: the later value is read back.
    core::SaveSetting(QStringLiteral("Text1"), QStringLiteral("/other/"));
    QCOMPARE(core::GetSetting(QStringLiteral("Text1"), QString()), QStringLiteral("/other/"));

    // The file other tools and the user guide name.
    QFile ini(temp.path() + QStringLiteral("/Quenmark/Orvanite.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // Keys sit in the [Orvanite] group, and a boolean is written as the text "True", not as a
    // number.
    QVERIFY(text.contains("[Orvanite]"));
    QVERIFY(text.contains("Option3=True"));
}

// ToBoolean reads "True" and "false" in any case, and numbers too, zero as false and every other
// number tested (1, -1, 2.5) as true; an empty text or another word throws Failure.
void TestSettings::booleanConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: type mismatch
    QTest::newRow("True") << "True" << 1;
    QTest::newRow("false lower case") << "false" << 0;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("-1") << "-1" << 1;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("2.5") << "2.5" << 1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("yes") << "yes" << -1;
}

void TestSettings::booleanConversion()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    if (expected < 0) {
        QVERIFY_THROWS_EXCEPTION(core::Failure, core::ToBoolean(text));
        return;
    }
    QCOMPARE(core::ToBoolean(text), expected == 1);
}

// ToNumber ignores surrounding spaces; an empty or non-numeric text throws a Failure whose
// description is "Type mismatch".
void TestSettings::numberConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");
    QTest::newRow("2") << "2" << true << 2.0;
    QTest::newRow(" 3 ") << " 3 " << true << 3.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("abc") << "abc" << false << 0.0;
}

void TestSettings::numberConversion()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    if (!valid) {
        try {
            core::ToNumber(text);
            QFAIL("no failure");
        } catch (const core::Failure &failure) {
            QCOMPARE(failure.description(), QStringLiteral("Type mismatch"));
        }
        return;
    }
    QCOMPARE(core::ToNumber(text), expected);
}

// The rows drop the last word ("Spell Checker Pro" gives "Spell Checker"); the three 20-letter
// words make 62 characters and dropping one still leaves 41, yet the expected title is only the
// first word, while a name without a space is kept whole.
void TestSettings::titleFromProductName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    const QString a(20, u'a'), b(20, u'b'), c(20, u'c');
    QTest::newRow("three 20-letter words") << a + u' ' + b + u' ' + c << a;
    const QString first(38, u'f');
    QTest::newRow("47 characters, first word 38") << first + u' ' + QString(8, u's') << first;
    QTest::newRow("two short words") << "Spell Checker Pro" << "Spell Checker";
    QTest::newRow("no space") << "Orvanite" << "Orvanite";
}

void TestSettings::titleFromProductName()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QCOMPARE(core::TitleFromProductName(name), title);
}

// DesktopFolderFrom appends the separator and throws on an empty path; GetDesktopFolder on the
// running machine must end with one too.
void TestSettings::desktopFolderGetsSeparator()
{
    QCOMPARE(core::DesktopFolderFrom(QStringLiteral("/home/user/Desktop")), QStringLiteral("/home/user/Desktop/"));
    QVERIFY_THROWS_EXCEPTION(core::Failure, core::DesktopFolderFrom(QString()));
    QVERIFY(core::GetDesktopFolder().endsWith(u'/'));
}

// An expected "/" is the home folder itself plus a separator: with no desktop folder the result
// falls back to home, and when user-dirs.dirs names a folder that does not exist the result is
// home even though Desktop exists.
void TestSettings::desktopFolderOrHome_data()
{
    QTest::addColumn<QString>("userDirs"); // the XDG_DESKTOP_DIR line of user-dirs.dirs, or none
    QTest::addColumn<QString>("makeFolder"); // below the home folder, or none
    QTest::addColumn<QString>("expected"); // below the home folder

    QTest::newRow("fresh account: no desktop folder") << QString() << QString() << QStringLiteral("/");
    QTest::newRow("Desktop exists") << QString() << QStringLiteral("Desktop") << QStringLiteral("/Desktop/");
    QTest::newRow("XDG desktop folder exists")
        << QStringLiteral("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"") << QStringLiteral("Schreibtisch")
        << QStringLiteral("/Schreibtisch/");
    QTest::newRow("XDG desktop folder missing, Desktop exists")
        << QStringLiteral("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"") << QStringLiteral("Desktop") << QStringLiteral("/");
}

void TestSettings::desktopFolderOrHome()
{
    QFETCH(QString, userDirs);
    QFETCH(QString, makeFolder);
    QFETCH(QString, expected);
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The guard puts the variables back at scope exit, also when a QVERIFY returns early; qgetenv
    // gives a null array for an unset variable, and in that case XDG_CONFIG_HOME is unset again
    // rather than set empty.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral(".config")));
    if (!userDirs.isEmpty()) {
        QFile dirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // The line refers to $HOME, which the expected result shows is read as the temporary home
        // set above.
        dirs.write(userDirs.toUtf8() + '\n');
    }
    if (!makeFolder.isEmpty())
        QVERIFY(QDir(home.path()).mkpath(makeFolder));

    // home.path() has no trailing separator, so each expected text begins with one.
    QCOMPARE(core::GetDesktopFolder(), home.path() + expected);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
