// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MousePointer.h"
#include <QAbstractListModel>
#include <QStringList>
#include <QTimer>

namespace orv::doclist {

// The documents to check: full paths in the order of adding, duplicates allowed. Entries are
// numbered from 1 for the callers; the Qt model rows are the same entries from 0.
//
// Appends are collected and shown to views in batches (see publishPending), so that a folder walk
// of 100,000 files does not make the view lay itself out again at every yield. count() and
// entryText() include the collected entries at once.
class DocumentListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit DocumentListModel(QObject *parent = nullptr);

    // Appends one entry whose text is the path.
    void AddDocument(const QString &path);

    // Shows the entries appended since the last batch. Runs by itself shortly after an append;
    // the list's own operations call it first.
    void publishPending();

    int count() const;
    // The text of entry 1..count(); "" outside that range.
    QString entryText(int position) const;

    // Removes entry 1..count(); anything else is ignored.
    void removeEntry(int position);
    // Removes every entry, unconditionally (ClearList applies the busy guard).
    void removeAllEntries();
    // Exchanges the texts of two entries; the entries themselves stay in place.
    void exchangeTexts(int first, int second);

    // The window whose pointer tells whether the program is busy (hourglass). Not owned; may be
    // null (never busy).
    void setPointerOwner(core::PointerOwner *owner);
    core::PointerOwner *pointerOwner() const { return m_pointerOwner; }
    // True while the window shows the hourglass: the user may not change the list then.
    bool isBusy() const;

    // The header's caption.
    void setHeaderText(const QString &text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_entries; // shown to views
    QStringList m_pending; // appended, not shown yet
    QTimer m_publishTimer;
    core::PointerOwner *m_pointerOwner = nullptr;
    QString m_headerText;
};

} // namespace orv::doclist
