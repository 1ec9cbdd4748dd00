// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPalette>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QImage>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace orv::test {

// The widgets of window whose text does not show in full at their size in the current font and
// screen scale, each as "name: text (needs N px, has M px)".
inline QStringList clippedTexts(const QWidget &window)
{
    QStringList clipped;
    const auto check = [&clipped](const QWidget *widget, const QString &text, int needed, int available) {
        if (needed > available)
            clipped << QStringLiteral("%1: %2 (needs %3 px, has %4 px)")
                           .arg(widget->objectName(), text)
                           .arg(needed)
                           .arg(available);
    };
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            check(label, label->text(), label->sizeHint().width(), label->width());
            check(label, label->text(), label->sizeHint().height(), label->height());
        } else if (const auto *radio = qobject_cast<const QRadioButton *>(widget)) {
            check(radio, radio->text(), radio->sizeHint().width(), radio->width());
        } else if (const auto *push = qobject_cast<const QPushButton *>(widget)) {
            // The style's minimum width for a button is no text of its own; the text and the
            // button's margins are what has to fit.
            const QStyle *style = push->style();
            const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
            const int margins = frame + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
            const QString shown = QString(push->text()).remove(u'&');
            check(push, push->text(), push->fontMetrics().horizontalAdvance(shown) + margins, push->width());
            check(push, push->text(), push->fontMetrics().height() + frame, push->height());
        } else if (const auto *frame = qobject_cast<const QGroupBox *>(widget)) {
            if (!frame->title().isEmpty())
                check(frame, frame->title(), frame->minimumSizeHint().width(), frame->width());
        }
    }
    return clipped;
}

// The mnemonic of every push button of the window, as "name=Alt+X" (or "name=" without one).
inline QStringList buttonMnemonics(const QWidget &window)
{
    QStringList mnemonics;
    for (const QPushButton *button : window.findChildren<QPushButton *>())
        mnemonics << button->objectName() + u'=' + QKeySequence::mnemonic(button->text()).toString();
    return mnemonics;
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white), by their relative
// luminance as the web's accessibility guidelines define it.
inline double contrastRatio(const QColor &first, const QColor &second)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double a = luminance(first) + 0.05;
    const double b = luminance(second) + 0.05;
    return a > b ? a / b : b / a;
}

// How clearly an option button's or check box's indicator tells checked from unchecked: the
// largest contrast ratio between the two drawings at one pixel of the indicator, that is, of its
// mark against what is there without it. The button's state is left as it was.
inline double indicatorContrast(QAbstractButton &button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    const bool radio = qobject_cast<QRadioButton *>(&button) != nullptr;
    const QRect indicator = button.style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, &button);
    const bool wasChecked = button.isChecked();
    const bool exclusive = button.autoExclusive();
    const QSignalBlocker blocker(button);
    button.setAutoExclusive(false);
    button.setChecked(false);
    const QImage unchecked = button.grab(indicator).toImage();
    button.setChecked(true);
    const QImage checked = button.grab(indicator).toImage();
    button.setChecked(wasChecked);
    button.setAutoExclusive(exclusive);
    double best = 1.0;
    for (int y = 0; y < checked.height(); ++y) {
        for (int x = 0; x < checked.width(); ++x)
            best = std::max(best, contrastRatio(checked.pixelColor(x, y), unchecked.pixelColor(x, y)));
    }
    return best;
}

// The window and the controls that draw their text straight onto the window's background (labels,
// option buttons, check boxes, frame titles) whose text colour is hard to read on that background:
// a contrast below 4.5, in the active or the inactive window. Each as "name: ratio".
inline QStringList unreadableTexts(const QWidget &window)
{
    QList<const QWidget *> widgets{&window};
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (qobject_cast<const QLabel *>(widget) || qobject_cast<const QRadioButton *>(widget)
            || qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QGroupBox *>(widget))
            widgets.append(widget);
    }
    QStringList unreadable;
    for (const QWidget *widget : widgets) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QPalette &palette = widget->palette();
            const double ratio = contrastRatio(palette.color(group, QPalette::WindowText),
                                               palette.color(group, QPalette::Window));
            if (ratio < 4.5)
                unreadable << QStringLiteral("%1: %2").arg(widget->objectName()).arg(ratio, 0, 'f', 1);
        }
    }
    return unreadable;
}

// A dark desktop theme for the object's lifetime: light text on dark windows and buttons.
class DarkTheme
{
public:
    DarkTheme() : m_saved(QApplication::palette())
    {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::AlternateBase, QColor(0x2d, 0x2d, 0x2d));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
        QApplication::setPalette(dark);
    }
    ~DarkTheme() { QApplication::setPalette(m_saved); }
    DarkTheme(const DarkTheme &) = delete;
    DarkTheme &operator=(const DarkTheme &) = delete;

private:
    QPalette m_saved;
};

} // namespace orv::test
