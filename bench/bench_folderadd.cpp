// SPDX-License-Identifier: GPL-3.0-or-later
// Folder-add benchmark: builds a tree of 100,000 files in 5,000 folders in a temporary folder and
// times the walk plus the appending of every file into a shown DocumentList (offscreen platform).
// Run by hand:  QT_QPA_PLATFORM=offscreen ./bench_folderadd [files] [folders]
// Targets: under 3 s for walk + add, peak RSS under 200 MB, and the list repaints while it fills.

#include "gui/doclist/DocumentList.h"
#include "doclist/FolderWalk.h"
#include "core/PathHelpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Root with `folders` folders in two levels (top folders of up to 100 sub-folders each) and
// `files` files spread evenly over them.
bool buildTree(const QString &root, int files, int folders)
{
    QStringList all;
    const int top = qMax(1, folders / 100);
    for (int t = 0; t < top && all.size() < folders; ++t) {
        const QString topFolder = root + QStringLiteral("/d%1").arg(t, 3, 10, QLatin1Char('0'));
        all.append(topFolder);
        for (int s = 0; all.size() < folders && s < folders / top - 1; ++s)
            all.append(topFolder + QStringLiteral("/s%1").arg(s, 3, 10, QLatin1Char('0')));
    }
    for (const QString &folder : all) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0755) != 0)
            return false;
    }
    for (int i = 0; i < files; ++i) {
        const QString path = all.at(i % all.size()) + QStringLiteral("/document %1.docx").arg(i);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 5000;

    QTemporaryDir dir;
    if (!dir.isValid() || !buildTree(dir.path(), files, folders)) {
        std::fprintf(stderr, "could not build the tree in %s\n", qPrintable(dir.path()));
        return 1;
    }
    std::printf("tree: %d files in %d folders under %s\n", files, folders, qPrintable(dir.path()));
    const long rssBefore = peakRssKiB();

    orv::gui::DocumentList list;
    list.SetUpColumn();
    list.resize(520, 300);
    list.show();
    PaintCounter counter;
    list.viewport()->installEventFilter(&counter);
    QApplication::processEvents();
    counter.paints = 0;

    QElapsedTimer timer;
    timer.start();
    QStringList colFolders{dir.path() + orv::core::PathSeparator};
    orv::doclist::GetSubDirectories2016(colFolders, true);
    const qint64 walkMs = timer.elapsed();
    const int paintsDuringWalk = counter.paints;
    orv::doclist::AddFolderFiles(list.entries(), colFolders, QStringLiteral("*.docx"));
    const qint64 totalMs = timer.elapsed();
    QApplication::processEvents(); // the final repaint is part of what the user waits for
    const qint64 shownMs = timer.elapsed();

    std::printf("folders walked: %lld\n", static_cast<long long>(colFolders.size()));
    std::printf("entries added:  %d\n", list.count());
    std::printf("walk:           %lld ms\n", static_cast<long long>(walkMs));
    std::printf("walk + add:     %lld ms (target < 3000)\n", static_cast<long long>(totalMs));
    std::printf("until painted:  %lld ms\n", static_cast<long long>(shownMs));
    std::printf("list repaints:  %d during the walk, %d in all\n", paintsDuringWalk, counter.paints);
    std::printf("peak RSS:       %ld MiB (%ld MiB before the add; target < 200)\n", peakRssKiB() / 1024,
                rssBefore / 1024);
    return list.count() == files ? 0 : 2;
}
