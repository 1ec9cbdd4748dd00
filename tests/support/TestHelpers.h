// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ErrorReport.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace orv::test {

// Runs statement and returns the failure's description, or "" when it did not fail.
template<typename Statement>
QString failureOf(Statement &&statement)
{
    try {
        statement();
    } catch (const orv::core::Failure &failure) {
        return failure.description();
    }
    return {};
}

// Little-endian integers, for the binary fixtures (zip records, cursor files).
inline void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace orv::test
