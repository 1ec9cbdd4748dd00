// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pipeline every engine fuzz target drives: open a package, read every story, replace a word in
// each, save, open the saved file again. Failures with a description are the expected outcome for
// broken input; anything else (a crash, a sanitizer report, a saved file that does not read back
// with the replaced text) is a finding.

#include "engine/ooxml/WordDocument.h"

#include "core/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace orv::fuzz {

using namespace orv::engine;

namespace detail {

QString firstWord(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    const QRegularExpressionMatch match = word.match(text);
    return match.hasMatch() ? match.captured() : QStringLiteral("the");
}

[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

} // namespace detail

inline int runPipeline(const QByteArray &bytes)
{
    const size_t size = size_t(bytes.size());
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/orvanite-fuzz-%1").arg(::getpid());
        QDir().mkpath(path);
        return path;
    }();
    const QString source = folder + QStringLiteral("/input.docx");
    const QString saved = folder + QStringLiteral("/saved.docx");

    std::unique_ptr<ooxml::WordDocument> document;
    try {
        document = ooxml::WordDocument::open(source, bytes);
    } catch (const orv::core::Failure &failure) {
        if (!failure.description().startsWith(source + QStringLiteral(": ")))
            detail::finding("a failure that does not name the document");
        return 0;
    }
    if (!document)
        return 0;

    std::vector<Story *> stories{&document->mainStory()};
    for (Story *box : document->textBoxes())
        stories.push_back(box);
    if (Story *header = document->currentPageHeader())
        stories.push_back(header);
    if (Story *footer = document->currentPageFooter())
        stories.push_back(footer);

    const QString find = detail::firstWord(document->mainStory().text());
    const QString replacement = QStringLiteral("Qz x");
    for (Story *story : stories)
        story->replaceAll(find, replacement);
    const QString mainAfter = document->mainStory().text();

    try {
        document->saveAs(saved, (size & 1) ? Document::Compression::Fast : Document::Compression::Full);
    } catch (const orv::core::Failure &) {
        return 0; // e.g. an entry that cannot be copied; the source is untouched either way
    }

    QFile file(saved);
    if (!file.open(QIODevice::ReadOnly))
        detail::finding("the saved file cannot be opened");
    try {
        const auto reopened = ooxml::WordDocument::open(saved, file.readAll());
        if (!reopened)
            detail::finding("the saved file is no longer a package");
        if (reopened->mainStory().text() != mainAfter)
            detail::finding("the saved file reads back with another text");
    } catch (const orv::core::Failure &failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        detail::finding("the saved file does not open");
    }
    return 0;
}

} // namespace orv::fuzz
