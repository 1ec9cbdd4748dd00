// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/MousePointer.h"
#include <QString>
#include <QStringList>

class QMimeData;

namespace orv::doclist {

class DocumentListModel;

inline constexpr char16_t AddFilesLocation[] = u"in Trallivex2021/08/31.Form1.PushButton1_Click ";
inline constexpr char16_t ClearListLocation[] = u"in Trallivex2021/08/31.Form1.PushButton3_Click ";
inline constexpr char16_t AddFolderLocation[] = u"in Trallivex2021/08/31.Form1.PushButton5_Click ";

// The file dialog's result text holds at most this many characters (folder, names and the NUL
// separators), like the common dialog's 32 KiB name buffer. A larger selection is refused as a
// whole with error 20476.
inline constexpr int FileDialogResultCapacity = 32767;
inline constexpr int FileDialogBufferTooSmall = 20476;

// The file dialog's choices: Word files first, as the dialog has always opened, then every format
// the program reads, then all files.
QString AddFilesFilter();

// "Add Word File(s)": the multi-select file dialog; one chosen file is appended as returned,
// several in one folder as folder + separator + name, normalised, several from different folders
// as their full paths. Too large a selection adds nothing and says so.
void AddFilesByDialog(DocumentListModel &list);

// "Add All Word File(s) In Folder": asks for an extension and a folder (remembering both in the
// settings "Extension" and "LastFolder"), then appends every matching file of the whole tree while
// the window shows the hourglass.
void AddFolderByExtension(DocumentListModel &list, core::PointerOwner &window);

// "Clear List": removes every entry unless the window is busy.
void ClearList(DocumentListModel &list, const core::PointerOwner &window);

// The local file and folder paths a drag carries, in order; empty when it carries none.
QStringList DroppedLocalPaths(const QMimeData *data);

// A drop: files are appended unchanged, folders are walked to all depths and all their files
// (pattern "*.*") appended, each dropped path in turn.
void AddDroppedPaths(DocumentListModel &list, const QStringList &paths);

// Documents and folders named on the window program's command line (the desktop's "Open With"):
// added as a drop of the same paths, a relative path taken from currentFolder; an empty one names
// nothing.
void AddCommandLinePaths(DocumentListModel &list, const QStringList &paths, const QString &currentFolder);

} // namespace orv::doclist
