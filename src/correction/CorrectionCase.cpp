// SPDX-License-Identifier: GPL-3.0-or-later
#include "correction/CorrectionCase.h"

namespace orv::correction {

namespace {

// Whether text has at least two letters and none of them in lower case.
bool isAllCapitals(const QString &text)
{
    int letters = 0;
    for (const QChar c : text) {
        if (!c.isLetter())
            continue;
        if (c.isLower())
            return false;
        ++letters;
    }
    return letters >= 2;
}

bool startsWithCapital(const QString &text)
{
    return !text.isEmpty() && text.front().isUpper();
}

} // namespace

QString LowerFormOfCorrection(const QString &suspect, const QString &correction)
{
    if (isAllCapitals(suspect) && isAllCapitals(correction))
        return correction.toLower();
    if (startsWithCapital(suspect) && startsWithCapital(correction)) {
        QString lowered = correction;
        const QString first = lowered.left(1).toLower();
        if (first.size() == 1)
            lowered[0] = first.front();
        return lowered;
    }
    return correction;
}

} // namespace orv::correction
