// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a document file.

#include "EnginePipeline.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return orv::fuzz::runPipeline(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
}
