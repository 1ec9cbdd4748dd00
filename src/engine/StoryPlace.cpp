// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StoryPlace.h"

namespace orv::engine {

// For example, an even-page header with page style Default reads "Even-page header of page style
// Default", and a usual footer numbered 2 with no style reads "Footer of section 2".
QString StoryPlace::label() const
{
    switch (kind) {
    case Kind::MainText: return QString();
    case Kind::TextBox: return QStringLiteral("Text box %1").arg(number);
    case Kind::Footnote: return QStringLiteral("Footnote %1").arg(number);
    case Kind::Endnote: return QStringLiteral("Endnote %1").arg(number);
    case Kind::Header:
    case Kind::Footer: break;
    }
    QString what = kind == Kind::Header ? QStringLiteral("header") : QStringLiteral("footer");
    if (pages == Pages::First)
        what = QStringLiteral("First-page ") + what;
    else if (pages == Pages::Even)
        what = QStringLiteral("Even-page ") + what;
    else
        what[0] = what[0].toUpper();
    if (!pageStyle.isEmpty())
        return QStringLiteral("%1 of page style %2").arg(what, pageStyle);
    // The section number is used only when no page style is named.
    return QStringLiteral("%1 of section %2").arg(what).arg(number);
}

} // namespace orv::engine
