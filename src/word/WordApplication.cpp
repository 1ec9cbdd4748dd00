// SPDX-License-Identifier: GPL-3.0-or-later
#include "word/WordApplication.h"

#include "core/ErrorReport.h"

#include <algorithm>

namespace orv::word {

namespace {

// Builds the failure without throwing it; callers throw it. The message shows the caller's 1-based
// index and the collection size, e.g. "item 0 of 3".
core::Failure noSuchMember(int index, int count)
{
    return core::Failure(QStringLiteral("The requested member of the collection does not exist (item %1 of %2).").arg(index).arg(count));
}

} // namespace

// ---- suggestions ----

SpellingSuggestion SpellingSuggestions::Item(int index) const
{
    // Indexing is 1-based: with three names, Item(1) is m_names[0] and Item(3) is m_names[2].
    // Item(0) and Item(4) throw.
    if (index < 1 || index > Count())
        throw noSuchMember(index, Count());
    return SpellingSuggestion(m_names.at(index - 1));
}

// ---- find ----

bool WordFind::Execute(int replace)
{
    // The count is cleared before any check can throw, so after a failed or empty call it reads
    // zero, not the previous call's total.
    m_replacedCount = 0;
    WordApplication &app = m_application;
    WordDocument &document = app.ActiveDocument();
    if (replace != wdReplaceAll)
        throw core::Failure(QStringLiteral("Find.Execute on %1: only a replace-all (Replace = 2) is supported, not Replace = %2.")
                          .arg(document.describe())
                          .arg(replace));
    // The engine compares letters without case and matches nothing but plain text.
    const char *unsupported = nullptr;
    // Only the first setting found in this order is named in the failure, even when several are
    // set.
    if (MatchCase)
        unsupported = "MatchCase";
    else if (MatchWildcards)
        unsupported = "MatchWildcards";
    else if (MatchSoundsLike)
        unsupported = "MatchSoundsLike";
    else if (MatchAllWordForms)
        unsupported = "MatchAllWordForms";
    else if (Format)
        unsupported = "Format";
    if (unsupported)
        throw core::Failure(QStringLiteral("Find.Execute on %1: the find setting %2 = True is not supported.")
                          .arg(document.describe(), QLatin1String(unsupported)));
    // Words on their own only, whatever MatchWholeWord says: a replacement inside a longer word, a
    // contraction or an address would turn a corrected "wich" into "sandwhich". Forward and Wrap need no handling either: a replace-all
    // covers the whole story.
    if (Text.isEmpty())
        return false;
    // Which story is searched depends on the last SeekView, Shape.Select, document activation or
    // close. All of these go through selectStory.
    engine::Story *story = app.selectedStory();
    if (!story)
        return false; // a header or footer the document does not have: nothing to find
    const int replaced = story->replaceAll(Text, Replacement.Text);
    m_replacedCount = replaced;
    // These skip totals add up on the application across every Execute call; nothing here resets
    // them.
    app.m_boundControlsSkipped += story->skippedInBoundControls();
    app.m_insertionsSkipped += story->skippedInInsertions();
    app.m_fieldsSkipped += story->skippedInFields();
    // Marking the document changed is what later makes Close save or discard it, HoldChanges hold
    // it, and the destructor discard it.
    if (replaced > 0)
        document.m_savedSinceChange = false;
    return replaced > 0;
}

void WordSelection::WholeStory()
{
    // Only checks that a document is active. The selected story is left as it is, so it may still
    // be a header, footer or text box.
    m_application.ActiveDocument(); // needs a document, like every selection command
}

// ---- view ----

int WordView::Type() const
{
    m_application.checkRunning();
    return m_application.m_viewType;
}

void WordView::setType(int type)
{
    WordApplication &app = m_application;
    app.ActiveDocument();
    // Leaving the print view while a header or footer is shown sends the selection back to the
    // main story. A text box chosen through Shape.Select is kept, because it does not change
    // m_seekView.
    if (type != wdPrintView && app.m_seekView != wdSeekMainDocument) {
        // Leaving the print view closes the header and footer view.
        app.m_seekView = wdSeekMainDocument;
        app.selectStory(WordApplication::StoryKind::Main);
    }
    app.m_viewType = type;
}

int WordView::SeekView() const
{
    m_application.checkRunning();
    return m_application.m_seekView;
}

void WordView::setSeekView(int seekView)
{
    WordApplication &app = m_application;
    WordDocument &document = app.ActiveDocument();
    // Header and footer views exist only in the print view, so this throws before anything
    // changes. A value outside the three handled below also throws, leaving both m_seekView and
    // the selected story unchanged.
    if (app.m_viewType != wdPrintView)
        throw core::Failure(QStringLiteral("SeekView on %1: headers and footers are shown only in the print view.")
                          .arg(document.describe()));
    switch (seekView) {
    case wdSeekMainDocument:
        app.selectStory(WordApplication::StoryKind::Main);
        break;
    case wdSeekCurrentPageHeader:
        app.selectStory(WordApplication::StoryKind::Header);
        break;
    case wdSeekCurrentPageFooter:
        app.selectStory(WordApplication::StoryKind::Footer);
        break;
    default:
        throw core::Failure(QStringLiteral("SeekView on %1: the view %2 is not supported.").arg(document.describe()).arg(seekView));
    }
    app.m_seekView = seekView;
}

// ---- range and shapes ----

QString WordRange::Text() const
{
    m_document.checkOpen();
    if (engine::Document *doc = m_document.engineDocument())
        return doc->mainStory().text();
    // A document made by Add has no engine document behind it, so its text is the single paragraph
    // mark.
    return QStringLiteral("\r"); // a new document holds one empty paragraph
}

int WordShapes::Count() const
{
    m_document.checkOpen();
    if (engine::Document *doc = m_document.engineDocument())
        return int(doc->textBoxes().size());
    return 0;
}

WordShape WordShapes::Item(int index) const
{
    // Shape numbers are 1-based and stored unchanged; Select converts them to the 0-based text-box
    // index.
    const int count = Count();
    if (index < 1 || index > count)
        throw noSuchMember(index, count);
    return WordShape(m_document, index);
}

void WordShape::Select()
{
    m_document.checkOpen();
    WordApplication &app = m_document.m_application;
    // Compares identities, not paths: a second open of the same file is a different WordDocument.
    if (&app.ActiveDocument() != &m_document)
        throw core::Failure(QStringLiteral("Selecting a shape of %1: the document is not the active one.").arg(m_document.describe()));
    app.selectStory(WordApplication::StoryKind::TextBox, m_index - 1);
}

// ---- document ----

WordDocument::WordDocument(WordApplication &application, QString path, std::shared_ptr<engine::Document> document)
    : m_application(application), m_path(std::move(path)), m_openedPath(m_path), m_document(std::move(document))
{
}

QString WordDocument::describe() const
{
    // A document made by Add has an empty path, so it is described without a file name.
    if (m_path.isEmpty())
        return QStringLiteral("the new document");
    return QStringLiteral("the document \"%1\"").arg(m_path);
}

void WordDocument::checkOpen() const
{
    m_application.checkRunning();
    // Checks the application first, so a quit instance fails with its own message before a closed
    // document is reported.
    if (m_closed)
        throw core::Failure(QStringLiteral("%1 has been closed.").arg(describe()));
}

engine::Document *WordDocument::engineDocument() const
{
    return m_document.get();
}

WordRange WordDocument::Range() const
{
    checkOpen();
    return WordRange(*this);
}

WordShapes WordDocument::Shapes()
{
    checkOpen();
    return WordShapes(*this);
}

void WordDocument::SaveAs(const core::SaveTarget &target, engine::Document::Compression compression)
{
    const QString &path = target.path();
    checkOpen();
    // A document made by Add has no engine document and cannot be saved, whatever the target.
    if (!m_document)
        throw core::Failure(QStringLiteral("Saving the new document as \"%1\": a new document has no file format to be saved in.")
                          .arg(path));
    if (path.isEmpty())
        throw core::Failure(QStringLiteral("Saving %1: no file name was given.").arg(describe()));
    // The engine's failure already names the target and the cause; the target is as it was.
    m_application.source().save(m_openedPath, m_document, target, compression);
    // The path is updated only after save returned. A throwing save keeps the old path and the
    // changed state, and later saves still read from m_openedPath, which never changes.
    m_path = path;
    m_savedSinceChange = true;
}

void WordDocument::HoldChanges()
{
    checkOpen();
    // Nothing to hold for a saved or new document. Marking it saved afterwards stops Close and the
    // destructor from discarding the held changes.
    if (m_savedSinceChange || !m_document)
        return;
    m_application.source().hold(m_openedPath, m_document);
    m_savedSinceChange = true;
}

void WordDocument::Close(int saveChanges)
{
    checkOpen();
    // With wdSaveChanges a changed document is saved back to its current path first. Otherwise its
    // unsaved changes are discarded from the shared source below.
    if (saveChanges == wdSaveChanges && !m_savedSinceChange && m_document)
        SaveAs(m_path);
    if (!m_savedSinceChange && m_document)
        m_application.source().discard(m_openedPath, m_document);
    // Order matters: the document is flagged closed and its engine document released before the
    // application drops it from m_open. The WordDocument object itself stays in m_documents until
    // the next activate.
    m_closed = true;
    m_document.reset();
    m_application.closed(*this);
}

// ---- documents ----

WordDocument &WordDocuments::Open(const QString &path)
{
    m_application.checkRunning();
    // The source opens the file; activate then makes the new document the active one.
    std::shared_ptr<engine::Document> document = m_application.source().open(path);
    return m_application.activate(std::make_unique<WordDocument>(m_application, path, std::move(document)));
}

WordDocument &WordDocuments::Add()
{
    m_application.checkRunning();
    // A new document has an empty path and no engine document; SaveAs rejects it and Range reports
    // one empty paragraph.
    return m_application.activate(std::make_unique<WordDocument>(m_application, QString(), nullptr));
}

int WordDocuments::Count() const
{
    m_application.checkRunning();
    return int(m_application.m_open.size());
}

// ---- application ----

std::unique_ptr<WordApplication> WordApplication::create(std::shared_ptr<const Speller> speller,
                                                         std::shared_ptr<DocumentSource> documents)
{
    // The constructor is private, so create is the only way to get an instance, and it is always
    // owned through a unique_ptr.
    return std::unique_ptr<WordApplication>(new WordApplication(std::move(speller), std::move(documents)));
}

WordApplication::WordApplication(std::shared_ptr<const Speller> speller, std::shared_ptr<DocumentSource> documents)
    : m_speller(std::move(speller)), m_source(std::move(documents)), m_documentsCollection(*this), m_window(*this),
      m_selection(*this)
{
}

WordApplication::~WordApplication()
{
    // Released without Quit (after a failure): changed documents must not stay in the shared source.
    for (WordDocument *document : m_open) {
        // Only documents still in m_open are checked, since closed ones already discarded or saved
        // their changes in Close.
        if (!document->m_savedSinceChange && document->m_document)
            m_source->discard(document->m_openedPath, document->m_document);
    }
}

void WordApplication::checkRunning() const
{
    if (m_quit)
        throw core::Failure(QStringLiteral("The instance has quit and can no longer be used."));
}

WordDocuments &WordApplication::Documents()
{
    checkRunning();
    return m_documentsCollection;
}

WordDocument &WordApplication::ActiveDocument()
{
    checkRunning();
    if (m_open.empty())
        throw core::Failure(QStringLiteral("This command is not available because no document is open."));
    return *m_open.back();
}

WordWindow &WordApplication::ActiveWindow()
{
    ActiveDocument();
    return m_window;
}

WordSelection &WordApplication::Selection()
{
    ActiveDocument();
    return m_selection;
}

SpellingSuggestions WordApplication::GetSpellingSuggestions(const QString &word)
{
    ActiveDocument();
    return SpellingSuggestions(m_speller->suggestions(word));
}

void WordApplication::Quit(int saveChanges)
{
    checkRunning();
    // Closes the active document each time; each Close removes itself from m_open through
    // closed(). If a Close throws, m_quit stays false and the instance stays usable.
    while (!m_open.empty())
        m_open.back()->Close(saveChanges);
    m_quit = true;
}

WordDocument &WordApplication::activate(std::unique_ptr<WordDocument> document)
{
    // Closed documents go now: an instance that looks up every word of a long document adds and
    // closes a scratch document each time.
    m_documents.erase(std::remove_if(m_documents.begin(), m_documents.end(),
                                     [](const std::unique_ptr<WordDocument> &d) { return d->isClosed(); }),
                      m_documents.end());
    m_documents.push_back(std::move(document));
    // The last entry of m_open is always the active document, as ActiveDocument reads it.
    m_open.push_back(m_documents.back().get());
    // A document opens in the print view with the selection at the start of its main text.
    m_viewType = wdPrintView;
    m_seekView = wdSeekMainDocument;
    // A newly activated document starts in the print view with its main story selected.
    selectStory(StoryKind::Main);
    return *m_open.back();
}

void WordApplication::closed(WordDocument &document)
{
    const auto it = std::find(m_open.begin(), m_open.end(), &document);
    if (it == m_open.end())
        return;
    // Closing a document that was not active leaves the view and selection as they are. Closing
    // the active one resets them for the next document, which becomes active.
    const bool wasActive = (it + 1 == m_open.end());
    m_open.erase(it);
    if (wasActive) {
        m_viewType = wdPrintView;
        m_seekView = wdSeekMainDocument;
        selectStory(StoryKind::Main);
    }
}

void WordApplication::selectStory(StoryKind kind, int index)
{
    // No range check here: a text-box index past the end is caught only when selectedStory looks
    // it up.
    m_storyKind = kind;
    m_storyIndex = index;
}

engine::Story *WordApplication::selectedStory()
{
    engine::Document *doc = ActiveDocument().engineDocument();
    if (!doc)
        return nullptr; // a new document's single empty paragraph holds nothing to replace
    switch (m_storyKind) {
    case StoryKind::Main:
        return &doc->mainStory();
    case StoryKind::TextBox: {
        const std::vector<engine::Story *> boxes = doc->textBoxes();
        // A stale or out-of-range text-box index yields no story, which makes Execute return false
        // rather than throw.
        if (m_storyIndex < 0 || m_storyIndex >= int(boxes.size()))
            return nullptr;
        return boxes[size_t(m_storyIndex)];
    }
    case StoryKind::Header:
        // May be null when the document has no such header or footer; Execute then finds nothing.
        return doc->currentPageHeader();
    case StoryKind::Footer:
        return doc->currentPageFooter();
    }
    return nullptr;
}

} // namespace orv::word
