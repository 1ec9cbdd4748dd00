// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Settings.h"

#include <QString>

namespace orv::core {

// One stored setting: its key in the settings file and the text a read gives while it is not
// stored. Reads and writes go to the per-user store (see GetSetting); the typed reads throw
// Failure("Type mismatch") for a stored text that is no such value, as ToBoolean and ToNumber do.
class StoredSetting
{
public:
    constexpr StoredSetting(const char16_t *key, const char16_t *defaultText) : m_key(key), m_default(defaultText) {}

    QString key() const { return QString::fromUtf16(m_key); }
    QString defaultText() const { return QString::fromUtf16(m_default); }

    QString text() const { return GetSetting(key(), defaultText()); }
    // For a setting whose default is known only when it is read (the desktop folder, the locale's
    // dictionary).
    QString text(const QString &defaultText) const { return GetSetting(key(), defaultText); }
    bool boolean() const { return ToBoolean(text()); }
    double number() const { return ToNumber(text()); }

    void save(const QString &value) const { SaveSetting(key(), value); }
    void save(bool value) const { save(BoolText(value)); }

private:
    const char16_t *m_key;
    const char16_t *m_default;
};

// Every setting the program stores, with its default: no other place names a key.
namespace Stored {
// The main window.
inline constexpr StoredSetting CorrectionMode{u"Option", u"1"}; // "1" the dialog asks, "2" automatic
inline constexpr StoredSetting SaveToFolder{u"Option3", u"1"};  // save into OutputFolder
inline constexpr StoredSetting SaveOverOriginals{u"Option4", u"0"};
inline constexpr StoredSetting OutputFolder{u"Text1", u""}; // read with the desktop folder as default
inline constexpr StoredSetting LastOutputFolder{u"LastFolderDot", u""};
inline constexpr StoredSetting Dictionary{u"Dictionary", u"en_US"}; // read with the locale's as default
inline constexpr StoredSetting TrackChanges{u"TrackChanges", u"False"};
inline constexpr StoredSetting Author{u"Author", u""}; // of tracked changes; "" is "Orvanite"
inline constexpr StoredSetting IgnoreUppercase{u"IgnoreUppercase", u"True"};
// Adding documents.
inline constexpr StoredSetting Extension{u"Extension", u"doc"};
inline constexpr StoredSetting LastFolder{u"LastFolder", u""};
// The samples' paths, scrambled; "" until they are recorded.
inline constexpr StoredSetting Snapshot{u"Snapshot", u""};
} // namespace Stored

} // namespace orv::core
