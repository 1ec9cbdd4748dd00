// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MousePointer.h"

#include <QByteArray>
#include <QCursor>
#include <QList>
#include <QObject>
#include <QString>

class QWidget;

namespace orv::gui {

// A Windows cursor file (.cur): the first image, with its hotspot. Reads PNG images and
// uncompressed 1, 4, 8, 24 and 32 bits-per-pixel bitmaps with their transparency mask. Throws
// Failure naming the file and the cause when the file cannot be read or is not a cursor.
QCursor LoadCursorFile(const QString &path);
QCursor CursorFromData(const QByteArray &data, const QString &nameForErrors);

// The hover rules of the window pointer: a push button shows the hand, the window surface and the
// frames take it back; while the hourglass shows, neither touches the pointer.
void PointerOverButton(core::PointerOwner &window);
void PointerOverSurface(core::PointerOwner &window);

// Applies those rules to a window's widgets through an event filter. Buttons get the hand when the
// mouse enters or moves over them; a reset surface takes it back when the mouse moves over the
// surface itself (not over one of its child controls, which have no reset of their own).
class HandPointerFeedback : public QObject
{
    Q_OBJECT

public:
    explicit HandPointerFeedback(core::PointerOwner &window, QObject *parent = nullptr);

    void addButton(QWidget *button);
    void addResetSurface(QWidget *surface);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    core::PointerOwner &m_window;
    QList<QObject *> m_buttons;
    QList<QObject *> m_surfaces;
};

} // namespace orv::gui
