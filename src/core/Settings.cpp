// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Settings.h"

#include "core/ErrorReport.h"

#include <QSettings>

namespace orv::core {

namespace {
constexpr char16_t Organisation[] = u"Quenmark";
constexpr char16_t Section[] = u"Orvanite";

QString settingPath(const QString &key)
{
    // Every key is kept in the Section group: key "Option" is stored as "Orvanite/Option".
    return QString::fromUtf16(Section) + u'/' + key;
}

QSettings store()
{
    // The INI format in user scope takes the organisation and application names to pick the file's
    // location.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QString::fromUtf16(Organisation),
                     QString::fromUtf16(Section));
}
} // namespace

QString GetSetting(const QString &key, const QString &defaultText)
{
    // Guaranteed copy elision lets store() hand back a QSettings, which cannot be copied.
    const QSettings settings = store();
    const QVariant value = settings.value(settingPath(key));
    // Only a missing key is invalid; a stored "" comes back as "", not as the default.
    return value.isValid() ? value.toString() : defaultText;
}

void SaveSetting(const QString &key, const QString &value)
{
    QSettings settings = store();
    settings.setValue(settingPath(key), value);
    // sync writes the file now, so that status() reports a failed write before this returns.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Failure(QStringLiteral("Could not write the setting \"%1\" to %2").arg(key, settings.fileName()));
}

QString SettingsFilePath()
{
    return store().fileName();
}

bool ToBoolean(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The comparison is case-insensitive after trimming, so " TRUE " gives true.
    if (trimmed.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    // Other texts go through ToNumber: "1" gives true, "0" false, and "yes" throws "Type
    // mismatch".
    return ToNumber(trimmed) != 0;
}

double ToNumber(const QString &text)
{
    bool ok = false;
    // Trimmed first, so " 2.5 " gives 2.5; an empty or non-numeric text fails and throws code 13.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw Failure(QStringLiteral("Type mismatch"), 13);
    return value;
}

} // namespace orv::core
