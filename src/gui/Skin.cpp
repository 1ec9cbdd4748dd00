// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Skin.h"

#include "core/ErrorReport.h"
#include "gui/Colours.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>

// Resources of a static library are registered by hand, outside any namespace.
static void initIconResources()
{
    Q_INIT_RESOURCE(Form1);
}

namespace orv::gui {

QIcon ApplicationIcon()
{
    initIconResources();
    const QIcon icon(QStringLiteral(":/orvanite/orvanite.png"));
    if (icon.isNull())
        throw core::Failure(QStringLiteral("The application icon is missing"));
    return icon;
}

void ApplySkin(QWidget &window, const QString &programFolder)
{
    const QString skinPath = programFolder + QStringLiteral("/x/o.cjs");
    if (!QFileInfo(skinPath).isFile())
        return; // no skin: the designed look stays
    SetFormColors(window);
    QFile skin(skinPath);
    if (!skin.open(QIODevice::ReadOnly))
        throw core::Failure(QStringLiteral("Cannot read the skin file %1: %2").arg(skinPath, skin.errorString()));
    window.setStyleSheet(QString::fromUtf8(skin.readAll()));
}

} // namespace orv::gui
