#pragma once

#include <QPersistentModelIndex>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>

namespace orv {

class PointerOwner;

// The document list (ListView1): one column of full document paths, in the order of adding,
// duplicates allowed. Entries are numbered from 1 for the callers.
//
// Besides holding the entries it carries the list's own user interaction: removing the selected
// entry (double-click, Delete key; never while the window is busy), reordering by dragging an entry
// over the others (texts are exchanged, the entries stay in place), and accepting dropped local
// files and folders.
class DocumentList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit DocumentList(QWidget *parent = nullptr);

    // The single column: header " Word File(s)", 7000 twips wide.
    void SetUpColumn();

    // Appends one entry whose text is the path. Entries are shown in batches (see publishPending),
    // but count() and entryText() include them at once.
    void AddDocument(const QString &path);

    // Shows the entries appended since the last batch. Runs by itself shortly after an append; the
    // list's own operations call it first. Code that reads the entries through the QTreeWidget
    // interface instead of count()/entryText() must call it too.
    void publishPending();

    int count() const;
    // The text of entry 1..count(); "" outside that range.
    QString entryText(int position) const;
    // The selected entry's position, 0 when nothing is selected.
    int selectedPosition() const;
    void selectPosition(int position);

    // Removes every entry, unconditionally (ClearList applies the busy guard).
    void removeAllEntries();

    // The window whose pointer tells whether the program is busy (hourglass), and which the list
    // resets to the default pointer on mouse moves. Not owned; may be null (never busy).
    void setPointerOwner(PointerOwner *owner);
    bool isBusy() const;

    // Double-click / Delete key: removes the selected entry unless busy, empty or nothing selected.
    void RemoveSelected();

    // The icon file shown as the pointer while an entry is dragged; by default drag.ico in the
    // program folder.
    void setDragIconPath(const QString &path);
    QString dragIconPath() const { return m_dragIconPath; }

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
    void itemPressed(QTreeWidgetItem *item);
    void dragOver(const QPoint &viewportPos, int screenY);
    QCursor dragCursor() const;

    // Appending 100,000 entries one by one would make the view lay itself out again at every
    // yield of a folder walk; collecting them and inserting them together keeps that cost down.
    QStringList m_pending;
    QTimer m_publishTimer;
    PointerOwner *m_pointerOwner = nullptr;
    QString m_dragIconPath;
    bool m_dragActive = false;
    QPersistentModelIndex m_dragItem; // survives as "none" when its entry is removed
};

} // namespace orv
