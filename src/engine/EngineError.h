// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ErrorReport.h"

#include <QString>

namespace orv::engine {

// Every engine failure names the document first and then the cause, e.g.
// "/home/ann/report.docx: the zip package is damaged (wrong checksum in word/document.xml)".
[[noreturn]] inline void failDocument(const QString &document, const QString &cause)
{
    throw core::Failure(document + QStringLiteral(": ") + cause);
}

} // namespace orv::engine
