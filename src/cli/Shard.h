// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace orv::cli {

// One of N shares of the documents of a run (--shard K/N), so that N machines can check one archive
// between them without talking to each other. A document belongs to share
//   (first 8 bytes of SHA-256 of its UTF-8 path relative to the PATH it was found under, big-endian) mod N,
// which every machine computes alike, wherever the archive is mounted. The split must never change:
// machines of two versions would otherwise check some documents twice and others not at all.
struct Shard
{
    int index = 0; // K, from 0
    int count = 1; // N

    // "K/N" with 0 <= K < N; no value for anything else.
    static std::optional<Shard> parse(const QString &text);

    bool isWhole() const { return count == 1; }
    bool contains(const QString &relativePath) const;

    // The share a relative path belongs to among count shares.
    static int shareOf(const QString &relativePath, int count);
};

} // namespace orv::cli
