// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace orv::core {

// Whether code is a character an XML 1.0 document can hold: tab, line feed, carriage return and
// everything from U+0020 up, except the surrogates and U+FFFE and U+FFFF.
bool isXmlChar(char32_t code);

// The position of the first character of text that XML cannot hold (see isXmlChar; a surrogate
// without its partner counts too), or -1 when it can hold all of it. Text that goes into a document
// (an author's name, a correction, a listed word) is checked with it first: a part holding such a
// character is no XML, and no word processor opens the document.
qsizetype firstNonXmlChar(QStringView text);

// How a character XML cannot hold is named in messages: "U+0001".
QString describeCodeAt(QStringView text, qsizetype position);

} // namespace orv::core
