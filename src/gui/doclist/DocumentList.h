// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MousePointer.h"
#include "doclist/DocumentListModel.h"

#include <QPersistentModelIndex>
#include <QTreeView>

namespace orv::gui {

// The document list widget (ListView1): one column showing the entries of its DocumentListModel.
//
// It carries the list's own user interaction: removing the selected entry (double-click, Delete
// key; never while the window is busy), reordering by dragging an entry over the others (texts are
// exchanged, the entries stay in place), and accepting dropped local files and folders.
class DocumentList : public QTreeView
{
    Q_OBJECT

public:
    explicit DocumentList(QWidget *parent = nullptr);

    // The entries. The widget owns them; the logic below the window works on them alone.
    doclist::DocumentListModel &entries() { return m_entries; }
    const doclist::DocumentListModel &entries() const { return m_entries; }

    // The single column: header " Word File(s)", 7000 twips wide, not stretched to the list's
    // width. Entries too long for it lose the middle of their path, so the file name stays in view;
    // the tooltip of an entry shows its full path.
    void SetUpColumn();

    // Shorthands for the model's own members.
    void AddDocument(const QString &path) { m_entries.AddDocument(path); }
    void publishPending() { m_entries.publishPending(); }
    int count() const { return m_entries.count(); }
    QString entryText(int position) const { return m_entries.entryText(position); }
    void removeAllEntries() { m_entries.removeAllEntries(); }

    // The selected entry's position, 0 when nothing is selected.
    int selectedPosition() const;
    void selectPosition(int position);

    // The window whose pointer tells whether the program is busy (hourglass), and which the list
    // resets to the default pointer on mouse moves. Not owned; may be null (never busy).
    void setPointerOwner(core::PointerOwner *owner) { m_entries.setPointerOwner(owner); }
    bool isBusy() const { return m_entries.isBusy(); }

    // Double-click / Delete key: removes the selected entry unless busy, empty or nothing selected.
    void RemoveSelected();

    // The icon file shown as the pointer while an entry is dragged; by default drag.ico in the
    // program folder.
    void setDragIconPath(const QString &path);

    bool dragActive() const { return m_dragActive; }

    // The position to scroll into view after an exchange, or 0: the entry above the hovered one when
    // the pointer's screen row is above 305, the one below from row 365 on.
    static int AutoScrollTarget(int screenY, int hoverPosition, int count);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void dragOver(const QPoint &viewportPos, int screenY);
    QCursor dragCursor() const;

    doclist::DocumentListModel m_entries;
    QString m_dragIconPath;
    bool m_dragActive = false;
    QPersistentModelIndex m_dragItem; // survives as "none" when its entry is removed
};

} // namespace orv::gui
