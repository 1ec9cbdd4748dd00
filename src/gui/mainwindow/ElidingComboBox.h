// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

namespace orv::gui {

// A combo box whose closed face shortens a text too long for it with "…" instead of cutting it off
// at the edge. A text of the form "Name - code" keeps its code whole and shortens the name, so
// two entries that differ only in their codes still look different; the open list shows every
// text in full.
class ElidingComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // The text the closed face shows for text in a field width pixels wide.
    static QString elided(const QString &text, const QFontMetrics &metrics, int width);

    // The open list is as wide as its longest entry (at the screen's scale of the moment), so
    // that every name shows in full there.
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orv::gui
