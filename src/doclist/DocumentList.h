#pragma once

#include <QTreeWidget>

namespace orv {

// The document list (ListView1): one column of full document paths, in the order of adding,
// duplicates allowed. Entries are numbered from 1 for the callers.
class DocumentList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit DocumentList(QWidget *parent = nullptr);

    // Appends one entry whose text is the path.
    void AddDocument(const QString &path);

    int count() const;
    // The text of entry 1..count().
    QString entryText(int position) const;
};

} // namespace orv
