/*
 * Shows document paths in one column. Additions are batched, entries are reordered by
 * press-and-drag, the selected entry is removed on Delete or double-click, and local files and
 * folders are taken from drops. AddDocument queues paths in m_pending, and a 100 ms single-shot
 * timer adds them as items in one batch. count and entryText include the queue, and the methods
 * that act on items by row call publishPending first, so rows match positions. Positions are
 * 1-based, with 0 meaning none. An owner showing the hourglass marks the list busy.
 */
#include "doclist/DocumentList.h"

#include "doclist/DocumentAdders.h"
#include "shell/MousePointer.h"
#include "shell/PathHelpers.h"

#include <QCursor>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

namespace orv {

namespace {
// The column width is 7000 twips at 15 per pixel: (7000 + 7) / 15 = 467 pixels, rounded to the
// nearest.
constexpr int TwipsPerPixel = 15;
constexpr int ColumnWidthTwips = 7000;
// Screen y thresholds in pixels, compared with QCursor::pos().y(). Between 305 and 364 there is no
// scrolling.
constexpr int ScrollUpBelowRow = 305;
constexpr int ScrollDownFromRow = 365;
constexpr int PublishIntervalMs = 100;
} // namespace

DocumentList::DocumentList(QWidget *parent)
    : QTreeWidget(parent), m_dragIconPath(ProgramFolder() + PathSeparator + QStringLiteral("drag.ico"))
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Pressing and moving an entry reorders it; it never starts a drag out of the list.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMouseTracking(true);
    m_publishTimer.setSingleShot(true);
    m_publishTimer.setInterval(PublishIntervalMs);
    connect(&m_publishTimer, &QTimer::timeout, this, &DocumentList::publishPending);
}

void DocumentList::SetUpColumn()
{
    setHeaderLabel(QStringLiteral(" Word File(s)"));
    header()->setStretchLastSection(false);
    setColumnWidth(0, (ColumnWidthTwips + TwipsPerPixel / 2) / TwipsPerPixel);
}

void DocumentList::AddDocument(const QString &path)
{
    m_pending.append(path);
    // Only the first path of a burst starts the timer. Later ones within the 100 ms join the same
    // batch and do not push its deadline back.
    if (!m_publishTimer.isActive())
        m_publishTimer.start();
}

void DocumentList::publishPending()
{
    // Stopped here as well because other methods call this directly.
    m_publishTimer.stop();
    if (m_pending.isEmpty())
        return;
    QList<QTreeWidgetItem *> items;
    items.reserve(m_pending.size());
    for (const QString &path : std::as_const(m_pending))
        items.append(new QTreeWidgetItem(QStringList{path}));
    m_pending.clear();
    addTopLevelItems(items); // the list takes ownership
}

int DocumentList::count() const
{
    return topLevelItemCount() + static_cast<int>(m_pending.size());
}

QString DocumentList::entryText(int position) const
{
    const int shown = topLevelItemCount();
    // Positions past the shown items index the queue: with 3 shown, position 5 reads m_pending[1].
    // value() gives empty text out of range.
    if (position > shown)
        return m_pending.value(position - shown - 1);
    // Position 0 or one past the items gives a null item, hence empty text.
    const QTreeWidgetItem *item = topLevelItem(position - 1);
    return item ? item->text(0) : QString();
}

int DocumentList::selectedPosition() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? 0 : indexOfTopLevelItem(selected.first()) + 1;
}

void DocumentList::selectPosition(int position)
{
    // Publishes first so a still-queued path can be selected.
    publishPending();
    if (QTreeWidgetItem *item = topLevelItem(position - 1))
        setCurrentItem(item);
}

void DocumentList::removeAllEntries()
{
    // The timer is stopped so cleared queued paths are not published afterwards.
    m_publishTimer.stop();
    m_pending.clear();
    clear();
}

void DocumentList::setPointerOwner(PointerOwner *owner)
{
    m_pointerOwner = owner;
}

bool DocumentList::isBusy() const
{
    // Without an owner the list is never busy.
    return m_pointerOwner && m_pointerOwner->mousePointer() == PointerHourglass;
}

void DocumentList::RemoveSelected()
{
    if (isBusy() || count() == 0)
        return;
    publishPending();
    const int position = selectedPosition();
    // takeTopLevelItem detaches the item from the list, so it is deleted here.
    if (position > 0)
        delete takeTopLevelItem(position - 1);
}

void DocumentList::setDragIconPath(const QString &path)
{
    m_dragIconPath = path;
}

int DocumentList::AutoScrollTarget(int screenY, int hoverPosition, int count)
{
    // With screen y 300 over entry 4, the target is 3. With y 400 over entry 4 of 10, it is 5. At
    // the first or last entry, or in the middle band, it is 0.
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
    if (image.isNull())
        return QCursor(Qt::ClosedHandCursor);
    // The hot spot is the image's centre.
    return QCursor(image, image.width() / 2, image.height() / 2);
}

void DocumentList::itemPressed(QTreeWidgetItem *item)
{
    Q_UNUSED(item);
    viewport()->setCursor(dragCursor());
    const int position = selectedPosition();
    // A persistent index keeps following the dragged row.
    m_dragItem = position > 0 ? QPersistentModelIndex(model()->index(position - 1, 0)) : QPersistentModelIndex();
}

void DocumentList::mousePressEvent(QMouseEvent *event)
{
    publishPending();
    QTreeWidget::mousePressEvent(event); // selects the pressed entry
    // Set after any press, even below the last entry. The dragged entry is recorded only when an
    // item was hit.
    m_dragActive = true;
    if (QTreeWidgetItem *item = itemAt(event->position().toPoint()))
        itemPressed(item);
}

void DocumentList::mouseMoveEvent(QMouseEvent *event)
{
    // Any move resets the owner's pointer unless it shows the hourglass.
    if (m_pointerOwner && !isBusy())
        m_pointerOwner->setMousePointer(PointerDefault);
    if (!m_dragActive) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    dragOver(event->position().toPoint(), QCursor::pos().y());
}

void DocumentList::dragOver(const QPoint &viewportPos, int screenY)
{
    publishPending();
    const QModelIndex hover = indexAt(viewportPos);
    if (!hover.isValid() || !m_dragItem.isValid())
        return;
    QTreeWidgetItem *hoverItem = topLevelItem(hover.row());
    QTreeWidgetItem *dragItem = topLevelItem(m_dragItem.row());
    // Equal texts do nothing. This covers hovering over the dragged entry itself, and two entries
    // holding the same path.
    if (!hoverItem || !dragItem || hoverItem->text(0) == dragItem->text(0))
        return;
    const QString kept = dragItem->text(0);
    // Texts are swapped, not items. The dragged text then sits in the hovered row, which becomes
    // the dragged row, so it travels one swap at a time.
    dragItem->setText(0, hoverItem->text(0));
    hoverItem->setText(0, kept);
    setCurrentItem(hoverItem);
    m_dragItem = model()->index(hover.row(), 0);
    // hover.row() + 1 turns the row into a 1-based position.
    const int target = AutoScrollTarget(screenY, hover.row() + 1, count());
    if (target > 0)
        scrollToItem(topLevelItem(target - 1));
}

void DocumentList::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    // Ends the reorder, so further moves go back to the base class.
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
    if (event->key() == Qt::Key_Delete) {
        event->accept();
        RemoveSelected();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void DocumentList::dragEnterEvent(QDragEnterEvent *event)
{
    // Data without local paths is refused on entry and on every move.
    if (DroppedLocalPaths(event->mimeData()).isEmpty())
        event->ignore(); // shows the no-drop pointer
    else
        event->acceptProposedAction();
}

void DocumentList::dragMoveEvent(QDragMoveEvent *event)
{
    if (DroppedLocalPaths(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void DocumentList::dropEvent(QDropEvent *event)
{
    const QStringList paths = DroppedLocalPaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Dropped paths are not queued through the timer directly. AddDroppedPaths goes through
    // AddDocument or the folder walk.
    AddDroppedPaths(*this, paths);
}

} // namespace orv
