// SPDX-License-Identifier: GPL-3.0-or-later
#include "correction/FuzzyCompare.h"

#include <QStringList>

namespace orv::correction {

int MinOf(int a, int b)
{
    return a < b ? a : b;
}

int MaxOf(int a, int b)
{
    return a > b ? a : b;
}

int RoundedHundredths(int lcs, int totalLength)
{
    // ratio x 100 = 200 c / (m + n). Adding half the divisor before dividing rounds an exact half
    // upwards, which for these non-negative values is "half away from zero" on the decimal ratio:
    // 1 / 8 = 0.125 gives 13, as formatting the decimal with "#.##" does.
    const long long numerator = 400LL * lcs + totalLength;
    const long long denominator = 2LL * totalLength;
    return static_cast<int>(numerator / denominator);
}

float LcsScore(const CharList &first, const CharList &second)
{
    const int m = static_cast<int>(first.size());
    const int n = static_cast<int>(second.size());
    const int lo = MinOf(m, n);
    const int hi = MaxOf(m, n);

    // The long list drives the outer loop; with equal lengths the second list counts as the long one.
    CharList longList(hi + 1);
    CharList shortList(hi + 1);
    if (m > n) {
        std::copy(first.begin(), first.end(), longList.begin());
        std::copy(second.begin(), second.end(), shortList.begin());
    } else {
        std::copy(second.begin(), second.end(), longList.begin());
        std::copy(first.begin(), first.end(), shortList.begin());
    }

    const int width = hi + 1;
    std::vector<int> table(static_cast<size_t>(width) * width, 0);
    auto cell = [&](int i, int j) -> int & { return table[static_cast<size_t>(i) * width + j]; };
    for (int i = 1; i <= hi; ++i) {
        for (int j = 1; j <= lo; ++j) {
            if (shortList[j - 1] == longList[i - 1])
                cell(i, j) = cell(i - 1, j - 1) + 1;
            else if (cell(i - 1, j) >= cell(i, j - 1))
                cell(i, j) = cell(i - 1, j);
            else
                cell(i, j) = cell(i, j - 1);
        }
    }

    const int c = cell(hi, lo);
    if (c == 0)
        return 0.0f;
    // Both operands are exact, so the division yields the float nearest to the two-decimal value,
    // the same number that reading the formatted text back would give.
    return static_cast<float>(RoundedHundredths(c, m + n)) / 100.0f;
}

float ScoreSimilarity(const QString &word, const QString &suggestion)
{
    CharList first;
    CharList second;
    first.reserve(word.size());
    second.reserve(suggestion.size());
    for (const QChar ch : word)
        first.push_back(ch);
    for (const QChar ch : suggestion)
        second.push_back(ch);
    return LcsScore(first, second);
}

int BestSuggestionIndex(const QString &word, const QStringList &suggestions,
                        const std::function<void(int index)> &beforeEach)
{
    float best = 0.0f;
    int chosen = -1;
    for (int k = 0; k < suggestions.size(); ++k) {
        if (beforeEach)
            beforeEach(k);
        const float score = ScoreSimilarity(word, suggestions.at(k));
        if (score > best) {
            best = score;
            chosen = k;
        }
    }
    return chosen;
}

} // namespace orv::correction
