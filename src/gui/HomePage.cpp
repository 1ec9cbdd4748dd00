// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/HomePage.h"

#include "core/Prompts.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

namespace orv::gui {

int DrawOneToHundred()
{
    // Seeded from the clock's milliseconds, so each call draws without touching Qt's global
    // generator.
    QRandomGenerator generator{quint32(QDateTime::currentMSecsSinceEpoch())};
    // generateDouble lies in [0, 1), so the result runs from 1 to 100: 0.0 gives 1, 0.999 gives 99
    // + 1 = 100.
    return int(generator.generateDouble() * 100) + 1;
}

QString HomePagePath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/help/index.html");
}

void OpenUserGuide(const QString &programFolder)
{
    core::OpenOrTellWhere(HomePagePath(programFolder), QStringLiteral("the user guide"));
}

bool OpenHomePageByChance(const QString &programFolder, const std::function<int()> &draw)
{
    // Only a draw of 7 opens the page; with DrawOneToHundred that is one chance in a hundred.
    if (draw() != 7)
        return false;
    core::Prompts::instance().openUrl(QUrl::fromLocalFile(HomePagePath(programFolder)));
    return true;
}

} // namespace orv::gui
