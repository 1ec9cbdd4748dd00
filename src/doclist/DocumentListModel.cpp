// SPDX-License-Identifier: GPL-3.0-or-later
#include "doclist/DocumentListModel.h"

#include "core/MousePointer.h"

namespace orv::doclist {

namespace {
// Appends that arrive within this many milliseconds of the first unshown one are shown to views in
// one batch.
constexpr int PublishIntervalMs = 100;
}

DocumentListModel::DocumentListModel(QObject *parent) : QAbstractListModel(parent)
{
    m_publishTimer.setSingleShot(true);
    m_publishTimer.setInterval(PublishIntervalMs);
    connect(&m_publishTimer, &QTimer::timeout, this, &DocumentListModel::publishPending);
}

void DocumentListModel::AddDocument(const QString &path)
{
    m_pending.append(path);
    // The timer is not restarted while it runs, so a steady stream of appends is still shown at
    // most one interval after its first entry.
    if (!m_publishTimer.isActive())
        m_publishTimer.start();
}

void DocumentListModel::publishPending()
{
    m_publishTimer.stop();
    if (m_pending.isEmpty())
        return;
    const int first = static_cast<int>(m_entries.size());
    // New rows follow the shown ones: with 3 shown and 2 pending, rows 3..4 are announced.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(m_pending.size()) - 1);
    m_entries.append(m_pending);
    m_pending.clear();
    endInsertRows();
}

int DocumentListModel::count() const
{
    return static_cast<int>(m_entries.size() + m_pending.size());
}

QString DocumentListModel::entryText(int position) const
{
    const int shown = static_cast<int>(m_entries.size());
    // Positions past the shown entries index into the pending ones: with 3 shown, position 5 reads
    // pending item 1. QStringList::value gives "" for any index out of range, so 0 and negatives
    // give "".
    if (position > shown)
        return m_pending.value(position - shown - 1);
    return m_entries.value(position - 1);
}

void DocumentListModel::removeEntry(int position)
{
    // Publishing first lets positions that were still pending be removed like shown ones.
    publishPending();
    if (position < 1 || position > m_entries.size())
        return;
    beginRemoveRows(QModelIndex(), position - 1, position - 1);
    m_entries.removeAt(position - 1);
    endRemoveRows();
}

void DocumentListModel::removeAllEntries()
{
    // The timer is stopped and the pending paths dropped, so collected paths cannot reappear after
    // the reset.
    m_publishTimer.stop();
    m_pending.clear();
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

void DocumentListModel::exchangeTexts(int first, int second)
{
    publishPending();
    if (first < 1 || second < 1 || first > m_entries.size() || second > m_entries.size() || first == second)
        return;
    m_entries.swapItemsAt(first - 1, second - 1);
    // Two single-row signals are used because the rows may lie far apart, and one range would mark
    // every row between them.
    emit dataChanged(index(first - 1), index(first - 1));
    emit dataChanged(index(second - 1), index(second - 1));
}

void DocumentListModel::setPointerOwner(core::PointerOwner *owner)
{
    m_pointerOwner = owner;
}

bool DocumentListModel::isBusy() const
{
    return m_pointerOwner && m_pointerOwner->mousePointer() == core::PointerHourglass;
}

void DocumentListModel::setHeaderText(const QString &text)
{
    m_headerText = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

int DocumentListModel::rowCount(const QModelIndex &parent) const
{
    // Only the root has rows, and pending entries are not counted until they are published.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant DocumentListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    // The tooltip shows the whole path, however narrow the column.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return m_entries.at(index.row());
    return {};
}

QVariant DocumentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headerText;
    return {};
}

} // namespace orv::doclist
