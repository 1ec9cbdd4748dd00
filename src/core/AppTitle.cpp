// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppTitle.h"

namespace orv::core {

namespace {
QString g_appTitle = QString::fromUtf16(ProductName);
}

QString AppTitle()
{
    return g_appTitle;
}

void SetAppTitleText(const QString &title)
{
    g_appTitle = title;
}

QString TitleFromProductName(const QString &productName)
{
    QString title = productName;
    do {
        const qsizetype lastSpace = title.lastIndexOf(u' ');
        if (lastSpace < 0)
            break; // nothing left to cut at: the name stands for itself
        title.truncate(lastSpace);
    } while (title.size() > 40);
    return title;
}

void SetAppTitle()
{
    SetAppTitleText(TitleFromProductName(QString::fromUtf16(ProductName)));
}

} // namespace orv::core
