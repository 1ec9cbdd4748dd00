// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSettings>
#include <QTemporaryDir>

namespace orv::test {

// Points the user-scope INI settings at a fresh temporary folder for the object's lifetime.
class TempSettings
{
public:
    TempSettings() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path()); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

} // namespace orv::test
