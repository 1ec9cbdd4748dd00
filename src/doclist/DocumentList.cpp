#include "doclist/DocumentList.h"

namespace orv {

DocumentList::DocumentList(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setColumnCount(1);
}

void DocumentList::AddDocument(const QString &path)
{
    auto *item = new QTreeWidgetItem(this); // owned by the list
    item->setText(0, path);
}

int DocumentList::count() const
{
    return topLevelItemCount();
}

QString DocumentList::entryText(int position) const
{
    const QTreeWidgetItem *item = topLevelItem(position - 1);
    return item ? item->text(0) : QString();
}

} // namespace orv
