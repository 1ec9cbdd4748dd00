// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Document.h"

namespace orv::engine {

// Registers the formats built into the engine, once; openDocument calls it itself, and calling it
// again does nothing. Registration is explicit because a static library drops translation units
// that nothing refers to, and self-registering statics with them.
void registerBuiltInFormats();

// Why a file that no format opened cannot be read, naming what it is when that can be told from its
// bytes (a Word 97-2003 or encrypted document, RTF, OpenDocument, an unrelated zip...).
QString describeUnreadableFile(const QByteArray &bytes);

} // namespace orv::engine
