// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mainwindow/ElidingComboBox.h"

#include <QAbstractItemView>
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

void ElidingComboBox::showPopup()
{
    QAbstractItemView *list = view();
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = qMax(widest, list->sizeHintForIndex(model()->index(row, modelColumn())).width());
    const int scrollBar = count() > maxVisibleItems() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
    list->setMinimumWidth(widest + 2 * list->frameWidth() + scrollBar);
    QComboBox::showPopup();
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
