// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/doclist/DocumentList.h"

#include "core/MousePointer.h"
#include "core/PathHelpers.h"
#include "doclist/DocumentAdders.h"

#include <QCursor>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

namespace orv::gui {

namespace {
// The designed sizes are in twips and are converted to pixels at 15 twips per pixel.
constexpr int TwipsPerPixel = 15;
constexpr int ColumnWidthTwips = 7000;
// These are screen y coordinates in pixels, compared by AutoScrollTarget with the global pointer
// position.
constexpr int ScrollUpBelowRow = 305;
constexpr int ScrollDownFromRow = 365;
} // namespace

DocumentList::DocumentList(QWidget *parent)
    : QTreeView(parent), m_dragIconPath(core::ProgramFolder() + core::PathSeparator + QStringLiteral("drag.ico"))
{
    setModel(&m_entries);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideMiddle);
    // Pressing and moving an entry reorders it; it never starts a drag out of the list.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMouseTracking(true);
}

void DocumentList::SetUpColumn()
{
    m_entries.setHeaderText(QStringLiteral(" Word File(s)"));
    header()->setStretchLastSection(false);
    // The width is rounded to the nearest pixel: (7000 + 7) / 15 = 467.
    setColumnWidth(0, (ColumnWidthTwips + TwipsPerPixel / 2) / TwipsPerPixel);
}

int DocumentList::selectedPosition() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    // The result is 1-based, and 0 means nothing is selected.
    return selected.isEmpty() ? 0 : selected.first().row() + 1;
}

void DocumentList::selectPosition(int position)
{
    // Pending entries are published before indexing, so that the position refers to the rows as
    // they are now.
    m_entries.publishPending();
    const QModelIndex index = m_entries.index(position - 1);
    if (index.isValid())
        setCurrentIndex(index);
}

void DocumentList::RemoveSelected()
{
    // Nothing is removed while the list is busy or empty.
    if (isBusy() || count() == 0)
        return;
    m_entries.publishPending();
    const int position = selectedPosition();
    if (position > 0)
        m_entries.removeEntry(position);
}

void DocumentList::setDragIconPath(const QString &path)
{
    m_dragIconPath = path;
}

// The result is the 1-based entry to scroll to, or 0 for none. For example, screenY 300 with hover
// 5 gives 4; screenY 400 with hover 5 and count 5 gives 0, since there is nothing below. Any y
// from 305 to 364 gives 0.
int DocumentList::AutoScrollTarget(int screenY, int hoverPosition, int count)
{
    if (screenY < ScrollUpBelowRow && hoverPosition >= 2)
        return hoverPosition - 1;
    if (screenY >= ScrollDownFromRow && hoverPosition < count)
        return hoverPosition + 1;
    return 0;
}

QCursor DocumentList::dragCursor() const
{
    // Read anew at every press, so a replaced icon file shows at once.
    const QPixmap image(m_dragIconPath);
    // A missing or unreadable icon file falls back to the closed hand.
    if (image.isNull())
        return QCursor(Qt::ClosedHandCursor);
    return QCursor(image, image.width() / 2, image.height() / 2);
}

void DocumentList::mousePressEvent(QMouseEvent *event)
{
    m_entries.publishPending();
    QTreeView::mousePressEvent(event); // selects the pressed entry
    // Drag mode starts on every press, even below the last entry. The cursor and the dragged item
    // are set only when the press lands on an entry.
    m_dragActive = true;
    if (indexAt(event->position().toPoint()).isValid()) {
        viewport()->setCursor(dragCursor());
        const int position = selectedPosition();
        // A persistent index keeps following its row when the model changes.
        m_dragItem = position > 0 ? QPersistentModelIndex(m_entries.index(position - 1)) : QPersistentModelIndex();
    }
}

void DocumentList::mouseMoveEvent(QMouseEvent *event)
{
    core::PointerOwner *owner = m_entries.pointerOwner();
    // Mouse tracking delivers moves without a button pressed as well, so hovering the list while
    // it is not busy returns the owner's pointer to the default.
    if (owner && !isBusy())
        owner->setMousePointer(core::PointerDefault);
    if (!m_dragActive) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    dragOver(event->position().toPoint(), QCursor::pos().y());
}

void DocumentList::dragOver(const QPoint &viewportPos, int screenY)
{
    m_entries.publishPending();
    const QModelIndex hover = indexAt(viewportPos);
    if (!hover.isValid() || !m_dragItem.isValid())
        return;
    const int hoverPosition = hover.row() + 1;
    const int dragPosition = m_dragItem.row() + 1;
    // Equal texts mean nothing to swap; this also covers hovering over the dragged entry itself.
    if (m_entries.entryText(hoverPosition) == m_entries.entryText(dragPosition))
        return;
    // Entries are reordered by swapping texts step by step. Dragging entry 2 over 3 and then 4
    // swaps 2 with 3, then 3 with 4, so the dragged text ends at 4 and the others move up one.
    m_entries.exchangeTexts(dragPosition, hoverPosition);
    setCurrentIndex(hover);
    // The dragged item follows its text to the hovered row.
    m_dragItem = hover;
    const int target = AutoScrollTarget(screenY, hoverPosition, count());
    if (target > 0)
        scrollTo(m_entries.index(target - 1));
}

void DocumentList::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    // The drag ends on release, even if it never moved.
    m_dragActive = false;
    viewport()->setCursor(Qt::ArrowCursor);
}

void DocumentList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Anywhere in the list, also below the last entry: the selected entry goes.
    event->accept();
    RemoveSelected();
}

void DocumentList::keyPressEvent(QKeyEvent *event)
{
    // Delete removes the selected entry, the same as a double-click does.
    if (event->key() == Qt::Key_Delete) {
        event->accept();
        RemoveSelected();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void DocumentList::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that carry local paths are accepted. Checking again on every move keeps the
    // pointer consistent.
    if (doclist::DroppedLocalPaths(event->mimeData()).isEmpty())
        event->ignore(); // shows the no-drop pointer
    else
        event->acceptProposedAction();
}

void DocumentList::dragMoveEvent(QDragMoveEvent *event)
{
    if (doclist::DroppedLocalPaths(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void DocumentList::dropEvent(QDropEvent *event)
{
    const QStringList paths = doclist::DroppedLocalPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The dropped paths are handed to AddDroppedPaths to be added to the model.
    doclist::AddDroppedPaths(m_entries, paths);
}

} // namespace orv::gui
