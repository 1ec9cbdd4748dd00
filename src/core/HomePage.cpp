// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/HomePage.h"

#include "core/Prompts.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

namespace orv::core {

int DrawOneToHundred()
{
    // The seed is the low 32 bits of the current milliseconds since the epoch.
    QRandomGenerator generator{quint32(QDateTime::currentMSecsSinceEpoch())};
    // generateDouble is in [0, 1), so times 100 and truncated it gives 0 to 99, and plus 1 gives 1
    // to 100. For example, 0.065 gives 6 + 1 = 7.
    return int(generator.generateDouble() * 100) + 1;
}

QString HomePagePath(const QString &programFolder)
{
    return programFolder + QStringLiteral("/help/index.html");
}

void OpenUserGuide(const QString &programFolder)
{
    OpenOrTellWhere(HomePagePath(programFolder), QStringLiteral("the user guide"));
}

bool OpenHomePageByChance(const QString &programFolder, const std::function<int()> &draw)
{
    // Only a draw of exactly 7 opens the page; tests can pass their own draw.
    if (draw() != 7)
        return false;
    Prompts::instance().openUrl(QUrl::fromLocalFile(HomePagePath(programFolder)));
    return true;
}

} // namespace orv::core
