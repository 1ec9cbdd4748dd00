// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "doclist/DocumentListModel.h"
#include "core/PathHelpers.h"

#include <QString>

namespace orv::doclist {

// Where the "Load Sample/Example Files" handler reports a failure of LoadSampleFiles (line 100).
inline constexpr char16_t LoadSamplesLocation[] = u"in Trallivex2021/08/31.Form1.PushButton6_Click ";

// The key that scrambles the recorded sample list in the setting "Snapshot".
inline constexpr char16_t SampleListKey[] = u"tealbird";

// The scrambler counts in a signed 16-bit number: longer texts raise "Overflow".
inline constexpr int ScrambleLimit = 32767;

// <program folder>/Samples, without a trailing separator.
QString SamplesFolder(const QString &programFolder = core::ProgramFolder());

// Adds the key's codes to the text's UTF-8 bytes (wrapping within 1..255) and returns each
// scrambled byte as one Latin-1 character; UnscrambleText reverses it. Both let pending window
// events run once per byte, so a long text does not freeze the window.
QString ScrambleText(const QString &text, const QString &key);
QString UnscrambleText(const QString &text, const QString &key);

// Records the full paths of the sample documents, joined by "|" and scrambled, as "Snapshot".
// A missing samples folder records "". Start-up calls this while "Snapshot" is empty.
void RecordSampleList(const QString &programFolder = core::ProgramFolder());

// True when any entry's text equals the text exactly.
bool IsInList(const DocumentListModel &list, const QString &text);

// "Load Sample/Example Files": appends each recorded sample that still exists and is not listed
// yet, then asks whether to open the samples folder and opens it on Yes. Throws on failure (the
// button's handler reports it at line 100).
void LoadSampleFiles(DocumentListModel &list, const QString &programFolder = core::ProgramFolder());

} // namespace orv::doclist
