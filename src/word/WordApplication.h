// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "word/Speller.h"
#include "engine/Document.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A thin word-processor object model over the document engine and the speller: the members the
// document operations and the suggestion lookup use, with the names, numbering (collections count
// from 1) and constants a word processor's automation interface gives them. Every failure throws
// orv::Failure with a description that names the document and the cause.
namespace orv::word {

// The constants callers pass.
enum WordConstant : int {
    wdDoNotSaveChanges = 0,
    wdSaveChanges = -1,
    wdFindStop = 0,
    wdFindContinue = 1,
    wdReplaceNone = 0,
    wdReplaceAll = 2,
    wdNormalView = 1,
    wdPrintView = 3,
    wdSeekMainDocument = 0,
    wdSeekCurrentPageHeader = 9,
    wdSeekCurrentPageFooter = 10,
    msoTextBox = 17,
};

class WordApplication;
class WordDocument;

// Where instances get their documents from. The engine's source keeps parsed documents between
// instances while their files are unchanged; tests may give their own.
class DocumentSource
{
public:
    virtual ~DocumentSource() = default;
    // The parsed document at path. Throws orv::Failure naming the document and the cause.
    virtual std::shared_ptr<engine::Document> open(const QString &path) = 0;
    // Writes document (opened from openedPath) to target; a document changed and saved elsewhere is
    // no longer the document of openedPath. Throws orv::Failure naming the target and the cause.
    virtual void save(const QString &openedPath, const std::shared_ptr<engine::Document> &document,
                      const core::SaveTarget &target, engine::Document::Compression compression) = 0;
    // document (opened from path) was changed and then closed without a save: forget it.
    virtual void discard(const QString &path, const std::shared_ptr<engine::Document> &document) = 0;
    // Keeps document's changes for path, which it was opened from: the next open(path) gets them.
    // A source that cannot keep them in memory writes them (Fast); so does the engine's when the
    // file changed meanwhile. Throws like save().
    virtual void hold(const QString &path, const std::shared_ptr<engine::Document> &document)
    {
        save(path, document, path, engine::Document::Compression::Fast);
    }
};

// The engine's documents, shared through its cache. The one every instance uses by default.
std::shared_ptr<DocumentSource> EngineDocumentSource();

class SpellingSuggestion
{
public:
    explicit SpellingSuggestion(QString name) : m_name(std::move(name)) {}
    QString Name() const { return m_name; }

private:
    QString m_name;
};

// A list of suggestions numbered from 1.
class SpellingSuggestions
{
public:
    explicit SpellingSuggestions(QStringList names) : m_names(std::move(names)) {}
    int Count() const { return int(m_names.size()); }
    SpellingSuggestion Item(int index) const; // 1..Count()

private:
    QStringList m_names;
};

class WordReplacement
{
public:
    QString Text;
    // Replacement formatting is never used, so there is none to clear.
    void ClearFormatting() {}
};

// The find settings of the selection and the replace-all over the selection's story.
class WordFind
{
public:
    explicit WordFind(WordApplication &application) : m_application(application) {}
    WordFind(const WordFind &) = delete;
    WordFind &operator=(const WordFind &) = delete;

    QString Text;
    WordReplacement Replacement;
    bool Forward = true;
    int Wrap = wdFindStop;
    bool Format = false;
    bool MatchCase = false;
    bool MatchWholeWord = false;
    bool MatchWildcards = false;
    bool MatchSoundsLike = false;
    bool MatchAllWordForms = false;

    void ClearFormatting() { Format = false; }

    // Replace = wdReplaceAll replaces every match in the selection's story and returns whether there
    // was one. Matching always ignores letter case and always takes words on their own only (see
    // engine::StandaloneWords).
    bool Execute(int replace);
    // How many places the last Execute changed.
    int ReplacedCount() const { return m_replacedCount; }

private:
    WordApplication &m_application;
    int m_replacedCount = 0;
};

// The selection: a position in one story of the active document (its main text, one text box, or
// the header or footer shown in the header and footer views).
class WordSelection
{
public:
    explicit WordSelection(WordApplication &application) : m_application(application), m_find(application) {}
    WordSelection(const WordSelection &) = delete;
    WordSelection &operator=(const WordSelection &) = delete;

    WordFind &Find() { return m_find; }
    // Extends the selection over its whole story. A replace-all always covers the whole story, so
    // only the story matters afterwards.
    void WholeStory();

private:
    WordApplication &m_application;
    WordFind m_find;
};

class WordView
{
public:
    explicit WordView(WordApplication &application) : m_application(application) {}
    int Type() const;
    void setType(int type);
    int SeekView() const;
    // wdSeekCurrentPageHeader / wdSeekCurrentPageFooter move the selection into the header or footer
    // the first page shows (a document without one gets an empty one that is never saved);
    // wdSeekMainDocument moves it back. Only the print view shows headers and footers.
    void setSeekView(int seekView);

private:
    WordApplication &m_application;
};

class WordPane
{
public:
    explicit WordPane(WordApplication &application) : m_view(application) {}
    WordView &View() { return m_view; }

private:
    WordView m_view;
};

class WordWindow
{
public:
    explicit WordWindow(WordApplication &application) : m_pane(application) {}
    WordPane &ActivePane() { return m_pane; }

private:
    WordPane m_pane;
};

class WordRange
{
public:
    explicit WordRange(const WordDocument &document) : m_document(document) {}
    // The main story's text: paragraphs end with "\r".
    QString Text() const;

private:
    const WordDocument &m_document;
};

class WordShape
{
public:
    WordShape(WordDocument &document, int index) : m_document(document), m_index(index) {}
    // The engine knows the text boxes among the floating shapes, so every shape is one.
    int Type() const { return msoTextBox; }
    // Puts the selection into the text box's story.
    void Select();

private:
    WordDocument &m_document;
    int m_index;
};

class WordShapes
{
public:
    explicit WordShapes(WordDocument &document) : m_document(document) {}
    int Count() const;
    WordShape Item(int index) const; // 1..Count()

private:
    WordDocument &m_document;
};

class WordDocument
{
public:
    // An opened file (document non-null) or a new empty document (document null, path "").
    WordDocument(WordApplication &application, QString path, std::shared_ptr<engine::Document> document);
    WordDocument(const WordDocument &) = delete;
    WordDocument &operator=(const WordDocument &) = delete;

    QString FullName() const { return m_path; }
    WordRange Range() const;
    WordShapes Shapes();

    // Writes the document to path in its own format (replacing an existing file, atomically); the
    // document then belongs to path. Working copies are written with Fast compression.
    void SaveAs(const core::SaveTarget &target, engine::Document::Compression compression = engine::Document::Compression::Full);

    // Keeps the changes for the file the document was opened from without writing it: the next
    // Open of that file, by any instance, gets them, and a SaveAs elsewhere writes them (see
    // DocumentSource::hold). Working copies use it, so each is read once and never written.
    void HoldChanges();

    // Closes the document; wdSaveChanges saves it to its own path first, anything else discards
    // changes. Until the instance's next Open or Add the object stays valid and every use of it
    // fails; after that it is gone.
    void Close(int saveChanges = wdDoNotSaveChanges);

    bool isClosed() const { return m_closed; }
    // The engine's document, or null for a new empty document.
    engine::Document *engineDocument() const;
    QString describe() const; // "the document \"path\"" or "the new document"

private:
    friend class WordApplication;
    friend class WordFind;
    friend class WordRange;
    friend class WordShapes;
    friend class WordShape;
    void checkOpen() const;

    WordApplication &m_application;
    QString m_path;
    QString m_openedPath; // the file it was opened from, for the document source
    std::shared_ptr<engine::Document> m_document;
    bool m_closed = false;
    bool m_savedSinceChange = true;
};

class WordDocuments
{
public:
    explicit WordDocuments(WordApplication &application) : m_application(application) {}
    // Opens the file at path and makes it the active document, with the selection at the start of
    // its main story.
    WordDocument &Open(const QString &path);
    // A new empty document, made active.
    WordDocument &Add();
    int Count() const;

private:
    WordApplication &m_application;
};

// One instance: its open documents, the active one's window and selection, and the speller.
class WordApplication
{
public:
    // An instance with the default dictionary and the engine's documents. Throws orv::Failure
    // naming the language and the folders searched when no dictionary can be loaded.
    static std::unique_ptr<WordApplication> create();
    static std::unique_ptr<WordApplication> create(std::shared_ptr<const Speller> speller,
                                                   std::shared_ptr<DocumentSource> documents);
    ~WordApplication();
    WordApplication(const WordApplication &) = delete;
    WordApplication &operator=(const WordApplication &) = delete;

    // Whether the instance would show itself; nothing is ever shown.
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // Alerts are never shown (saving over a file replaces it without a question); the value is kept.
    bool DisplayAlerts() const { return m_displayAlerts; }
    void setDisplayAlerts(bool displayAlerts) { m_displayAlerts = displayAlerts; }
    WordApplication &Application() { return *this; }

    WordDocuments &Documents();
    // Fails when no document is open.
    WordDocument &ActiveDocument();
    WordWindow &ActiveWindow();
    WordSelection &Selection();

    // The speller's suggestions for word, numbered from 1; none for a correctly spelt word. Like
    // every spelling command it needs an open document.
    SpellingSuggestions GetSpellingSuggestions(const QString &word);

    // Closes every document (saving each with wdSaveChanges, discarding changes otherwise) and ends
    // the instance: every further use fails.
    void Quit(int saveChanges = wdDoNotSaveChanges);
    bool hasQuit() const { return m_quit; }

    const Speller &speller() const { return *m_speller; }

    // Not a Word property: how many matches the replace-alls of this instance left alone because
    // they lie in content controls bound to data that cannot be resolved.
    int boundControlsSkipped() const { return m_boundControlsSkipped; }
    // Likewise, with corrections recorded as tracked changes: left alone inside someone's tracked
    // insertion, and in fields' results and text bound to data (see engine::Story).
    int insertionsSkipped() const { return m_insertionsSkipped; }
    int fieldsSkipped() const { return m_fieldsSkipped; }

private:
    friend class WordDocument;
    friend class WordDocuments;
    friend class WordFind;
    friend class WordSelection;
    friend class WordView;
    friend class WordShape;

    enum class StoryKind { Main, TextBox, Header, Footer };

    WordApplication(std::shared_ptr<const Speller> speller, std::shared_ptr<DocumentSource> documents);
    void checkRunning() const;
    WordDocument &activate(std::unique_ptr<WordDocument> document);
    void closed(WordDocument &document);
    // The story the selection is in, or null (a header or footer the document does not have).
    engine::Story *selectedStory();
    void selectStory(StoryKind kind, int index = 0);
    DocumentSource &source() { return *m_source; }

    std::shared_ptr<const Speller> m_speller;
    std::shared_ptr<DocumentSource> m_source;
    bool m_visible = true;
    bool m_displayAlerts = true;
    bool m_quit = false;
    int m_boundControlsSkipped = 0;
    int m_insertionsSkipped = 0;
    int m_fieldsSkipped = 0;

    // Every document this instance opened; closed ones are kept until the next Open or Add, so that
    // a reference used after Close fails cleanly.
    std::vector<std::unique_ptr<WordDocument>> m_documents;
    std::vector<WordDocument *> m_open; // in opening order; the last one is active

    StoryKind m_storyKind = StoryKind::Main;
    int m_storyIndex = 0;
    int m_viewType = wdPrintView;
    int m_seekView = wdSeekMainDocument;

    WordDocuments m_documentsCollection;
    WordWindow m_window;
    WordSelection m_selection;
};

} // namespace orv::word
