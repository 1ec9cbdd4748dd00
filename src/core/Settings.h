// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace orv::core {

// The per-user settings store: text values under the application "Quenmark", section "Orvanite".
// Kept as an INI file in the user's configuration folder (~/.config/Quenmark/Orvanite.ini).
// A read of a missing key yields the default; a written "" is a value like any other.
QString GetSetting(const QString &key, const QString &defaultText);
void SaveSetting(const QString &key, const QString &value);

// The settings file's path; other per-user files (the user's word list) live in its folder.
QString SettingsFilePath();

// Text forms of the values the program stores.
inline QString BoolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Converts a stored text to a Boolean the way the settings' readers do: "True"/"False" in any
// letter case, or a number (non-zero is true). Throws Failure("Type mismatch") for anything else.
bool ToBoolean(const QString &text);

// Converts a stored text to a whole number. Throws Failure("Type mismatch") when it is not one.
double ToNumber(const QString &text);

} // namespace orv::core
