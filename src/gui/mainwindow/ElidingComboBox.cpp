// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/ElidingComboBox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace orv::gui {

QString ElidingComboBox::elided(const QString &text, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype dash = text.lastIndexOf(QStringLiteral(" - "));
    if (dash > 0) {
        const QString code = text.mid(dash);
        const int room = width - metrics.horizontalAdvance(code);
        const QString name = metrics.elidedText(text.left(dash), Qt::ElideRight, room);
        // A name cut to nothing but "…" says nothing: then the whole text is shortened instead.
        if (room > 0 && name.size() > 1)
            return name + code;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

void ElidingComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Styles draw the label a little inside the field; a character's width keeps clear of the arrow.
    option.currentText = elided(option.currentText, option.fontMetrics, field.width() - option.fontMetrics.averageCharWidth());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace orv::gui
