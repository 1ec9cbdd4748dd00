// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/XmlText.h"

namespace orv::core {

// Accepts tab, line feed and carriage return below U+0020. It refuses the surrogate range, so a
// lone surrogate code unit passed from firstNonXmlChar fails here.
bool isXmlChar(char32_t code)
{
    if (code < 0x20)
        return code == 0x9 || code == 0xA || code == 0xD;
    if (code >= 0xD800 && code <= 0xDFFF)
        return false;
    return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
}

qsizetype firstNonXmlChar(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // Only a high surrogate followed by a low one is skipped. A lone low surrogate, or a high
        // one at the end or before anything else, reaches isXmlChar and is reported.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            ++i; // a pair is a character above the basic plane, which XML holds
            continue;
        }
        if (!isXmlChar(c.unicode()))
            return i;
    }
    return -1;
}

QString describeCodeAt(QStringView text, qsizetype position)
{
    // Names the single UTF-16 unit at position, padded to four hex digits: 0x1 gives "U+0001",
    // 0xFFFE gives "U+FFFE".
    return QStringLiteral("U+") + QString::number(text.at(position).unicode(), 16).toUpper().rightJustified(4, u'0');
}

} // namespace orv::core
