// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Shard.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace orv::cli {

std::optional<Shard> Shard::parse(const QString &text)
{
    // At most nine digits on each side, so toInt cannot overflow an int.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})/([0-9]{1,9})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const Shard shard{match.captured(1).toInt(), match.captured(2).toInt()};
    // Rejects "0/0" and "3/3"; "0/1" is the whole run.
    if (shard.count < 1 || shard.index >= shard.count)
        return std::nullopt;
    return shard;
}

int Shard::shareOf(const QString &relativePath, int count)
{
    const QByteArray digest = QCryptographicHash::hash(relativePath.toUtf8(), QCryptographicHash::Sha256);
    // The first eight digest bytes are read big-endian into a 64-bit value and reduced mod count;
    // a value of 10 with count 3 gives share 1.
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(digest.at(i));
    return int(value % quint64(count));
}

bool Shard::contains(const QString &relativePath) const
{
    return isWhole() || shareOf(relativePath, count) == index;
}

} // namespace orv::cli
