#include "platform/word/WordProcessor.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/datatransfer/XTransferable.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/document/DocumentEvent.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XDocumentEventBroadcaster.hpp>
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/theGlobalEventBroadcaster.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XChapterNumberingSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XRedline.hpp>
#include <com/sun/star/text/XRelativeTextContentInsert.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextSection.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <cppuhelper/implbase1.hxx>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/word/EncryptedPackage.h"
#include "platform/word/Office.h"

namespace word {

using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The formats a Word document may come in; everything else is refused, also when the
// office could open it (RTF, plain text, other word processors' files).
bool IsWordFilter(const std::string& filter) {
  static const std::set<std::string> word = {
      "MS Word 97", "MS Word 97 Vorlage", "MS Word 95", "MS Word 95 Vorlage", "MS WinWord 6.0",
      "MS Word 2007 XML", "MS Word 2007 XML Template", "MS Word 2007 XML VBA", "MS Word 2003 XML",
      "Office Open XML Text", "Office Open XML Text Template"};
  return word.count(filter) > 0;
}

// The filter that writes the format a file name asks for; Word 97-2003 for any other.
const char* SaveFilter(const std::filesystem::path& path) {
  std::string ext = Lower(path.extension().string());
  if (ext == ".docx") return "MS Word 2007 XML";
  if (ext == ".dotx") return "MS Word 2007 XML Template";
  if (ext == ".dot") return "MS Word 97 Vorlage";
  return "MS Word 97";
}

// Answers every question the office asks while loading with Abort, and remembers
// what was asked: no password prompt, no repair offer, no dialog of any kind.
class AbortingHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
 public:
  void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override {
    {
      std::lock_guard lock(mutex_);
      asked_.push_back(ToUtf8(request->getRequest().getValueTypeName()));
    }
    const auto continuations = request->getContinuations();
    for (const auto& c : continuations) {
      Reference<css::task::XInteractionAbort> abort(c, UNO_QUERY);
      if (abort.is()) {
        abort->select();
        return;
      }
    }
  }
  bool Asked(const char* what) {
    std::lock_guard lock(mutex_);
    return std::any_of(asked_.begin(), asked_.end(),
                       [&](const std::string& a) { return a.find(what) != std::string::npos; });
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> asked_;
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Every document's controllers are locked as soon as it has a view, before the office
// returns it: otherwise the office lays out the whole document in the background,
// holding up the next command for as long as that takes (most of a second for a
// hundred pages), and lays out the new document again after every paste. Copy and
// paste need no layout; a save makes what it needs.
class ViewLocker : public cppu::WeakImplHelper1<css::document::XDocumentEventListener> {
 public:
  void SAL_CALL documentEventOccured(const css::document::DocumentEvent& event) override {
    if (event.EventName != "OnViewCreated") return;
    Reference<css::frame::XModel> model(event.Source, UNO_QUERY);
    if (model.is()) model->lockControllers();
  }
  void SAL_CALL disposing(const css::lang::EventObject&) override {}
};

}  // namespace

std::filesystem::path FindWordApplication(const std::filesystem::path& applications) {
  for (const char* office : {"Microsoft Office 2011", "Microsoft Office 2008"}) {
    auto app = applications / office / "Microsoft Word.app";
    std::error_code ec;
    if (std::filesystem::is_directory(app, ec)) return app;
  }
  throw Error(errors::kAppNotFound, "Can't find application \"Microsoft Word\" in " + applications.string() + ".");
}

Options ReadOptions(const std::filesystem::path& appBundle) {
  Options options;
  std::ifstream in(appBundle / "Contents" / "Resources" / "office.conf");
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    auto ms = [&] { return std::chrono::milliseconds(static_cast<long>(std::stod(value) * 1000)); };
    try {
      if (key == "program") options.program = value;
      if (key == "start-timeout") options.startTimeout = ms();
      if (key == "command-timeout") options.commandTimeout = ms();
      if (key == "memory-limit") options.memoryLimit = static_cast<unsigned long long>(std::stod(value) * (1 << 20));
    } catch (const std::exception&) {
      // A malformed number keeps the default.
    }
  }
  return options;
}

namespace {

// FOLIARY_WORD_TIMES names a file to which a session appends, at its end, the wall
// time of each command summed over the session: the benchmark's breakdown.
class CommandTimes {
 public:
  CommandTimes() {
    if (const char* file = std::getenv("FOLIARY_WORD_TIMES"); file && *file) file_ = file;
  }
  ~CommandTimes() { Write(); }
  CommandTimes(const CommandTimes&) = delete;
  CommandTimes& operator=(const CommandTimes&) = delete;

  class Scope {
   public:
    Scope(CommandTimes& times, const char* what)
        : times_(times.file_.empty() ? nullptr : &times), what_(what), start_(std::chrono::steady_clock::now()) {}
    ~Scope() {
      if (!times_) return;
      auto& [count, seconds] = times_->sums_[what_];
      ++count;
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    CommandTimes* times_;
    const char* what_;
    std::chrono::steady_clock::time_point start_;
  };
  Scope Time(const char* what) { return Scope(*this, what); }

  void Write() {
    if (file_.empty() || sums_.empty()) return;
    std::ofstream out(file_, std::ios::app);
    for (const auto& [what, sum] : sums_) out << what << '\t' << sum.first << '\t' << sum.second << '\n';
    sums_.clear();
  }

 private:
  std::string file_;
  std::map<std::string, std::pair<int, double>> sums_;
};

}  // namespace

struct WordProcessor::Impl {
  // A pending tracked change of a copied document. The copy applies every change
  // (the office drops deleted text from what it copies), so each one travels as a
  // bookmark and is made a tracked change again where it is pasted.
  struct Revision {
    OUString bookmark;  // around inserted text, or around a marker where deleted text was
    OUString type;      // "Insert" or "Delete"
    Sequence<css::beans::PropertyValue> properties;  // author, date, comment
    OUString deleted;   // the deleted text, paragraphs separated by LF
  };

  // Every question to the office is a round trip of a few tenths of a millisecond, so
  // what a document is asked for more than once is kept: a hidden document keeps its
  // one view, its body and its view cursor until it closes.
  struct Document {
    Reference<css::frame::XModel> model;
    std::string name;
    Reference<css::frame::XController> controller;
    Reference<css::text::XText> body;                 // at first use
    Reference<css::text::XTextViewCursor> viewCursor;  // at first use
    Reference<css::text::XParagraphCursor> end;        // at first use; moved to the end before each use
    bool opened = false;    // opened from a file, so its copy in memory is ours to shape
    bool prepared = false;  // shaped for copying whole (once)
    bool recordingStopped = false;
    Reference<css::container::XNameContainer> lists;  // its list styles, at first use
    std::vector<Revision> revisions;
    // The office's objects for its paragraphs, tables, sections and tracked changes
    // that were asked for, kept until the document closes: the office lets go of one
    // on a thread of its own, without locking, while the next call may be reading the
    // same paragraph or list, which then fails ("disposed or invalid").
    std::vector<Reference<css::uno::XInterface>> held;
  };

  explicit Impl(Options options) : office(std::move(options)) {}

  CommandTimes times;
  Office office;
  std::map<DocumentId, Document> documents;
  std::vector<DocumentId> front;  // front-to-back; the first is the active document
  DocumentId nextId = 1;
  int untitled = 0;
  int listNames = 0;                // names each pasted document's list styles apart
  std::set<OUString> settledLists;  // list style names that are the session's own already
  Reference<css::datatransfer::XTransferable> copied;
  std::vector<Revision> copiedRevisions;
  int revisionMarks = 0;  // names the revisions' bookmarks, unique in a session
  // The frames (a hidden window each) of closed documents, for the next ones to open
  // in: making a frame is a good part of opening a small document.
  std::vector<Reference<css::frame::XFrame>> spareFrames;
  static constexpr size_t kSpareFrames = 2;

  void Start() {
    if (office.Running()) return;
    office.Start();
    Reference<css::document::XDocumentEventBroadcaster> events(
        css::frame::theGlobalEventBroadcaster::get(office.Context()), UNO_QUERY_THROW);
    events->addDocumentEventListener(new ViewLocker);
  }

  void Forget() {
    copied.clear();
    copiedRevisions.clear();
    spareFrames.clear();
    documents.clear();
    front.clear();
  }

  void Shutdown() {
    if (office.Running()) {
      office.Arm(office.Settings().quitTimeout);
      try {
        for (auto& [id, doc] : documents) {
          Reference<css::util::XCloseable> closeable(doc.model, UNO_QUERY);
          if (closeable.is()) closeable->close(true);
        }
      } catch (const css::uno::Exception&) {
        // The office ends below in any case.
      }
      office.Disarm();
    }
    Forget();
    office.Stop();
  }

  // Runs one command against the office under the watchdog. An office that ran out
  // of time, or went away, ends the session.
  template <class F>
  auto Command(const char* what, F&& f) {
    Start();
    office.Watch(office.Settings().commandTimeout, office.Settings().commandLimit);
    try {
      if constexpr (std::is_void_v<decltype(f())>) {
        f();
        Finish(what);
        return;
      } else {
        auto result = f();
        Finish(what);
        return result;
      }
    } catch (const Error&) {
      if (office.Disarm() || office.OutOfMemory()) Lost(what);
      throw;
    } catch (const css::uno::Exception& e) {
      Lost(what, ToUtf8(e.Message));
    }
    throw Error(errors::kIO, what);  // not reached
  }

  void Finish(const char* what) {
    if (office.Disarm()) Lost(what);
  }

  [[noreturn]] void Lost(const char* what, const std::string& detail = {}) {
    bool timedOut = office.TimedOut(), outOfMemory = office.OutOfMemory();
    Shutdown();
    if (outOfMemory) throw Error(errors::kMemoryFull, std::string("Microsoft Word ran out of memory: ") + what + ".");
    if (timedOut) throw Error(errors::kTimeout, std::string("Microsoft Word timed out: ") + what + ".");
    throw Error(errors::kConnectionInvalid,
                std::string("Microsoft Word went away: ") + what + (detail.empty() ? "" : " (" + detail + ")") + ".");
  }

  Document& Get(DocumentId id) {
    auto it = documents.find(id);
    if (it == documents.end()) throw Error(errors::kCantGet, "Can't get the document: it is not open.");
    return it->second;
  }

  DocumentId Active() {
    if (front.empty()) throw Error(errors::kCantGet, "Can't get active document: no document is open.");
    return front.front();
  }

  void BringToFront(DocumentId id) {
    front.erase(std::remove(front.begin(), front.end(), id), front.end());
    front.insert(front.begin(), id);
  }

  // Loads a document hidden, in a spare frame if there is one.
  Reference<css::lang::XComponent> Load(const OUString& url, const Sequence<css::beans::PropertyValue>& args) {
    if (spareFrames.empty()) return office.Desktop()->loadComponentFromURL(url, "_blank", 0, args);
    Reference<css::frame::XFrame> frame = std::move(spareFrames.back());
    spareFrames.pop_back();
    Reference<css::lang::XComponent> doc;
    try {
      doc = Reference<css::frame::XComponentLoader>(frame, UNO_QUERY_THROW)->loadComponentFromURL(url, "_self", 0, args);
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (...) {
      Discard(frame);
      throw;
    }
    if (!doc.is()) Discard(frame);
    return doc;
  }

  static void Discard(const Reference<css::frame::XFrame>& frame) {
    try {
      Reference<css::util::XCloseable>(frame, UNO_QUERY_THROW)->close(true);
    } catch (const css::lang::DisposedException&) {
      throw;
    } catch (const css::uno::Exception&) {
      // Not ours to keep in any case.
    }
  }

  DocumentId Add(Reference<css::lang::XComponent> component, std::string name) {
    Reference<css::frame::XModel> model(component, UNO_QUERY);
    Reference<css::text::XTextDocument> text(component, UNO_QUERY);
    Reference<css::frame::XController> controller;
    if (model.is()) controller = model->getCurrentController();
    if (!model.is() || !text.is() || !controller.is()) {
      Reference<css::util::XCloseable> c(component, UNO_QUERY);
      if (c.is()) c->close(true);
      throw Error(errors::kNotWordDocument, "Not a text document: " + Quoted(name) + ".");
    }
    DocumentId id = nextId++;
    documents[id] = Document{model, std::move(name), controller, {}, {}, {}, false, false, false, {}, {}, {}};
    BringToFront(id);
    return id;
  }

  static const Reference<css::text::XText>& Body(Document& doc) {
    if (!doc.body.is()) doc.body = Reference<css::text::XTextDocument>(doc.model, UNO_QUERY_THROW)->getText();
    return doc.body;
  }

  static const Reference<css::text::XTextViewCursor>& ViewCursor(Document& doc) {
    if (!doc.viewCursor.is())
      doc.viewCursor = Reference<css::text::XTextViewCursorSupplier>(doc.controller, UNO_QUERY_THROW)->getViewCursor();
    return doc.viewCursor;
  }

  // A text cursor at the end of the body (as body->getEnd() would make a new one).
  static const Reference<css::text::XParagraphCursor>& End(Document& doc) {
    if (!doc.end.is()) {
      doc.end.set(Body(doc)->createTextCursor(), UNO_QUERY_THROW);
    }
    doc.end->gotoEnd(false);
    return doc.end;
  }

  DocumentId Open(const std::string& path) {
    std::filesystem::path file = std::filesystem::absolute(std::filesystem::path(path));
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
      throw Error(errors::kFileNotFound, "File " + Quoted(path) + " wasn't found.");
    if (access(file.c_str(), R_OK) != 0) throw Error(errors::kPermission, "File " + Quoted(path) + " can't be read.");
    if (st.st_size == 0) throw Error(errors::kNotWordDocument, "File " + Quoted(path) + " is empty.");
    return Command("open", [&] {
      OUString url = ToOUString(FileURL(file));
      Reference<AbortingHandler> handler(new AbortingHandler);
      Reference<css::task::XInteractionHandler> asker(handler.get());
      auto args = Props({
          Prop("Hidden", css::uno::Any(true)),
          Prop("ReadOnly", css::uno::Any(true)),
          Prop("MacroExecutionMode", css::uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)),
          Prop("UpdateDocMode", css::uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
          Prop("InteractionHandler", css::uno::Any(asker))});
      Reference<css::lang::XComponent> doc;
      try {
        doc = Load(url, args);
      } catch (const css::io::IOException&) {
      } catch (const css::lang::IllegalArgumentException&) {
      }
      if (!doc.is()) {
        if (handler->Asked("Password") || IsEncryptedPackage(file))
          throw Error(errors::kPasswordProtected, "File " + Quoted(path) + " is protected by a password.");
        throw Error(errors::kNotWordDocument, "File " + Quoted(path) + " is not a Word document, or is damaged.");
      }
      // The office opens anything it can read as text; only Word's own formats count.
      std::string filter;
      Reference<css::frame::XModel> model(doc, UNO_QUERY);
      const auto loaded = model.is() ? model->getArgs() : Sequence<css::beans::PropertyValue>();
      for (const auto& p : loaded) {
        OUString v;
        if (p.Name == "FilterName" && (p.Value >>= v)) filter = ToUtf8(v);
      }
      if (!IsWordFilter(filter)) {
        Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
        throw Error(errors::kNotWordDocument, "File " + Quoted(path) + " is not a Word document, or is damaged.");
      }
      DocumentId id = Add(doc, file.filename().string());
      documents[id].opened = true;
      return id;
    });
  }

  // The selection is one text range from the body's start to its end. Select All is
  // no use here: it widens from a table cell, a section or a frame one step at a time
  // and loses what it cannot reach. A text range holds everything from its start to
  // its end, provided that the body begins with a paragraph of its own: a text cursor
  // never starts in a table, and a range that starts in a section takes its text but
  // not the section (a table of contents would become plain text). A document opened
  // from a file gets such a paragraph, in the office's copy only. Every question to
  // the office is a round trip, so the usual document (text first, no tracked
  // changes, no lists) costs only a few.
  void SelectAll(DocumentId id) {
    Command("select", [&] {
      Document& doc = Get(id);
      if (doc.opened && !doc.prepared) {
        Prepare(doc);
        doc.prepared = true;
      } else if (!doc.prepared && Leading(doc).content.is()) {
        // One of ours, where a script put a table or section first by other means.
        throw Error(errors::kCantGet, "Can't select the whole of document " + Quoted(doc.name) + ".");
      }
      Reference<css::text::XTextCursor> whole = Body(doc)->createTextCursor();  // at the body's start
      whole->gotoEnd(true);
      if (!Reference<css::view::XSelectionSupplier>(doc.controller, UNO_QUERY_THROW)->select(css::uno::Any(whole)))
        throw Error(errors::kCantGet, "Can't select the whole of document " + Quoted(doc.name) + ".");
    });
  }

  // The office's copy of an opened document, shaped so that a whole-body copy takes
  // it as it is: nothing here is ever saved. (One question after another: asked side
  // by side from several threads, they made the office lose a paragraph now and then.)
  void Prepare(Document& doc) {
    OpenStart(doc, Leading(doc));
    OpenEnd(doc, Trailing(doc));
    MarkRevisions(doc, PendingRevisions(doc));
    NumberHeadings(doc, HeadingLevels(doc));
  }

  // Edits of our own in a document that records changes would become changes.
  static void StopRecording(Document& doc) {
    if (doc.recordingStopped) return;
    Reference<css::beans::XPropertySet>(doc.model, UNO_QUERY_THROW)->setPropertyValue("RecordChanges", css::uno::Any(false));
    doc.recordingStopped = true;
  }

  // What begins the body when that is not a paragraph of its own: a table, or the
  // outermost section around the first paragraph. First: that table, or the first
  // paragraph, which holds the page style the document begins with.
  struct Lead {
    Reference<css::text::XTextContent> content;
    Reference<css::beans::XPropertySet> first;
  };
  static Lead Leading(Document& doc) {
    Reference<css::container::XEnumerationAccess> paragraphs(Body(doc), UNO_QUERY_THROW);
    const auto element = paragraphs->createEnumeration()->nextElement();  // a body always holds a paragraph
    Reference<css::beans::XPropertySet> first(element, UNO_QUERY_THROW);
    doc.held.push_back(first);
    Reference<css::text::XTextTable> table(element, UNO_QUERY);
    if (table.is()) return {Reference<css::text::XTextContent>(table.get()), first};
    Reference<css::text::XTextSection> section;
    first->getPropertyValue("TextSection") >>= section;
    return {Outermost(doc, section), first};
  }

  // The same, once a paragraph was put first. Asked through a text cursor at the
  // body's start, not through the body's paragraphs: until the office has let go of
  // the paragraph object the insert was made from (on a thread of its own, at a time
  // of its own), it hands that object back as the new first paragraph, and it is of
  // no use ("disposed or invalid"). The cursor stands in that paragraph, or in what
  // still comes before it.
  static Lead LeadingAfterInsert(Document& doc) {
    Reference<css::beans::XPropertySet> start(Body(doc)->createTextCursor(), UNO_QUERY_THROW);
    doc.held.push_back(start);
    const OUString names[] = {"TextSection", "TextTable"};  // (sorted, as asked)
    const auto values = Reference<css::beans::XMultiPropertySet>(start, UNO_QUERY_THROW)
                            ->getPropertyValues(Sequence<OUString>(names, 2));
    Reference<css::text::XTextSection> section;
    Reference<css::text::XTextContent> table;
    values[0] >>= section;
    values[1] >>= table;
    if (table.is()) return {table, Reference<css::beans::XPropertySet>(table, UNO_QUERY_THROW)};
    return {Outermost(doc, section), start};
  }

  // A paragraph before what begins the body, until a paragraph does (a table in a
  // section takes two). The page style the document begins with moves to it, where
  // a document that begins with text has it.
  static void OpenStart(Document& doc, Lead lead) {
    for (int round = 0; lead.content.is(); ++round) {
      if (round == 2) throw Error(errors::kCantGet, "Can't select the whole of document " + Quoted(doc.name) + ".");
      StopRecording(doc);
      InsertParagraph(doc, lead.content, true);
      OUString page;
      lead.first->getPropertyValue("PageDescName") >>= page;
      Lead now = LeadingAfterInsert(doc);
      if (!page.isEmpty()) {
        now.first->setPropertyValue("PageDescName", css::uno::Any(page));
        lead.first->setPropertyValue("PageDescName", css::uno::Any(OUString()));  // (resetting to default keeps it)
      }
      lead = now;
    }
  }

  // Inserting a paragraph before or after a table or section has no other call than
  // this deprecated one.
  static void InsertParagraph(Document& doc, const Reference<css::text::XTextContent>& beside, bool before) {
    Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
    Reference<css::text::XTextContent> paragraph(factory->createInstance("com.sun.star.text.Paragraph"), UNO_QUERY_THROW);
    Reference<css::text::XRelativeTextContentInsert> insert(Body(doc), UNO_QUERY_THROW);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (before)
      insert->insertTextContentBefore(paragraph, beside);
    else
      insert->insertTextContentAfter(paragraph, beside);
#pragma GCC diagnostic pop
  }

  // What ends the body, when a paste would lose it: a section (whatever came after
  // the document would land in it), or a page break or page style of the last
  // paragraph (a paste joins its last paragraph with the one it lands in, which keeps
  // its own). End: a cursor at the body's end.
  struct Trail {
    Reference<css::text::XTextContent> section;
    bool breaks = false;
    Reference<css::text::XTextCursor> end;
  };
  static Trail Trailing(Document& doc) {
    Trail trail{{}, false, Body(doc)->createTextCursor()};
    trail.end->gotoEnd(false);
    const OUString names[] = {"BreakType", "PageDescName", "TextSection"};  // (sorted, as asked)
    const auto values = Reference<css::beans::XMultiPropertySet>(trail.end, UNO_QUERY_THROW)
                            ->getPropertyValues(Sequence<OUString>(names, 3));
    auto breakType = css::style::BreakType_NONE;
    OUString page;
    Reference<css::text::XTextSection> section;
    values[0] >>= breakType;
    values[1] >>= page;
    values[2] >>= section;
    trail.section = Outermost(doc, section);
    trail.breaks = breakType != css::style::BreakType_NONE || !page.isEmpty();
    return trail;
  }

  // The body ends in an empty paragraph of its own, after the section it ended in.
  static void OpenEnd(Document& doc, const Trail& trail) {
    if (!trail.section.is() && !trail.breaks) return;
    StopRecording(doc);
    if (trail.section.is())
      InsertParagraph(doc, trail.section, false);
    else
      Body(doc)->insertControlCharacter(Reference<css::text::XTextRange>(trail.end.get()),
                                        css::text::ControlCharacter::PARAGRAPH_BREAK, false);
  }

  // The outermost section around a section, a table of contents being one.
  static Reference<css::text::XTextContent> Outermost(Document& doc, Reference<css::text::XTextSection> section) {
    while (section.is()) {
      doc.held.push_back(section);
      auto parent = section->getParentSection();
      if (!parent.is()) break;
      section = parent;
    }
    return Reference<css::text::XTextContent>(section, UNO_QUERY);
  }

  // The office's own list styles are in every document alike; asking each style
  // costs a round trip, so they are known by name. (Renaming one of them fails.)
  static bool BuiltInList(const OUString& name) {
    static const std::set<OUString> builtIn = {"No List",       "Numbering 123", "Numbering ABC", "Numbering abc",
                                               "Numbering IVX", "Numbering ivx", "List 1",        "List 2",
                                               "List 3",        "List 4",        "List 5"};
    return builtIn.count(name) > 0;
  }

  static Reference<css::container::XNameContainer> ListStyles(Document& doc) {
    if (!doc.lists.is()) {
      Reference<css::style::XStyleFamiliesSupplier> families(doc.model, UNO_QUERY_THROW);
      doc.lists.set(families->getStyleFamilies()->getByName("NumberingStyles"), UNO_QUERY_THROW);
    }
    return doc.lists;
  }

  // Each pasted document's lists stay its own: every list style a paste brings gets a
  // name no other of the session has, so that the next document's same-named lists
  // neither continue these nor take their definitions. (Done in the result, where
  // only the list styles in use arrive.)
  void NameListsApart(Document& doc) {
    const auto lists = ListStyles(doc);
    const auto names = lists->getElementNames();
    std::string suffix;
    for (const auto& name : names) {
      if (BuiltInList(name) || settledLists.count(name)) continue;
      if (suffix.empty()) suffix = "_" + std::to_string(++listNames);
      const OUString apart = name + ToOUString(suffix);
      Reference<css::style::XStyle> style(lists->getByName(name), UNO_QUERY_THROW);
      try {
        style->setName(apart);
        settledLists.insert(apart);
      } catch (const css::lang::DisposedException&) {
        throw;
      } catch (const css::uno::RuntimeException&) {
        settledLists.insert(name);  // one of the office's own that the list above lacks: alike everywhere
      }
    }
  }

  // The levels of a document's outline numbering, and the heading styles it numbers,
  // when it numbers any; nothing otherwise.
  struct Outline {
    std::vector<Sequence<css::beans::PropertyValue>> levels;
    std::set<OUString> headingStyles;
  };
  static Outline HeadingLevels(Document& doc) {
    Outline outline;
    Reference<css::text::XChapterNumberingSupplier> chapters(doc.model, UNO_QUERY);
    const auto replace = chapters.is() ? chapters->getChapterNumberingRules() : nullptr;
    const Reference<css::container::XIndexAccess> rules(replace.get());  // an upcast, not a query
    if (!rules.is()) return outline;
    // Each level is a round trip; outline numbering that numbers headings numbers the
    // first level, so an unnumbered first level ends the search.
    for (sal_Int32 i = 0, count = 1; i < count; ++i) {
      Sequence<css::beans::PropertyValue> level;
      rules->getByIndex(i) >>= level;
      for (const auto& p : level) {
        sal_Int16 type = css::style::NumberingType::NUMBER_NONE;
        OUString style;
        if (p.Name == "NumberingType" && (p.Value >>= type) && type != css::style::NumberingType::NUMBER_NONE && i == 0)
          count = rules->getCount();
        if (p.Name == "HeadingStyleName" && (p.Value >>= style) && !style.isEmpty()) outline.headingStyles.insert(style);
      }
      outline.levels.push_back(level);
    }
    if (outline.levels.size() < 2 || outline.headingStyles.empty()) return {};
    return outline;
  }

  // Headings numbered through the document's outline numbering would lose their
  // numbers in the result, whose outline numbering is its own (and empty): they get
  // a list style of their own with the same levels.
  void NumberHeadings(Document& doc, const Outline& outline) {
    if (outline.levels.empty()) return;
    Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
    const OUString own = ToOUString("Headings_" + std::to_string(++listNames));
    Reference<css::beans::XPropertySet> style(factory->createInstance("com.sun.star.style.NumberingStyle"), UNO_QUERY_THROW);
    ListStyles(doc)->insertByName(own, css::uno::Any(style));
    settledLists.insert(own);
    Reference<css::container::XIndexReplace> rules;
    style->getPropertyValue("NumberingRules") >>= rules;
    const sal_Int32 count = std::min(rules.is() ? rules->getCount() : 0, static_cast<sal_Int32>(outline.levels.size()));
    for (sal_Int32 i = 0; i < count; ++i) {
      std::vector<css::beans::PropertyValue> level;
      for (const auto& p : outline.levels[i])
        if (p.Name != "HeadingStyleName") level.push_back(p);
      rules->replaceByIndex(i, css::uno::Any(Sequence<css::beans::PropertyValue>(level.data(), level.size())));
    }
    style->setPropertyValue("NumberingRules", css::uno::Any(rules));

    // The headings: every paragraph of those styles whose numbering comes from its style.
    Reference<css::style::XStyleFamiliesSupplier> families(doc.model, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> paragraphStyles(families->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
    Reference<css::util::XSearchable> searchable(doc.model, UNO_QUERY_THROW);
    for (const auto& name : outline.headingStyles) {
      if (!paragraphStyles->hasByName(name)) continue;
      OUString shown = name;
      Reference<css::beans::XPropertySet>(paragraphStyles->getByName(name), UNO_QUERY_THROW)->getPropertyValue("DisplayName") >>= shown;
      auto search = searchable->createSearchDescriptor();
      search->setSearchString(shown);
      Reference<css::beans::XPropertySet>(search, UNO_QUERY_THROW)->setPropertyValue("SearchStyles", css::uno::Any(true));
      Reference<css::container::XIndexAccess> found = searchable->findAll(search);
      const sal_Int32 headings = found.is() ? found->getCount() : 0;
      for (sal_Int32 i = 0; i < headings; ++i) {
        Reference<css::beans::XPropertyState> paragraph(found->getByIndex(i), UNO_QUERY);
        if (!paragraph.is() || paragraph->getPropertyState("NumberingStyleName") == css::beans::PropertyState_DIRECT_VALUE) continue;
        Reference<css::beans::XPropertySet>(paragraph, UNO_QUERY_THROW)->setPropertyValue("NumberingStyleName", css::uno::Any(own));
      }
    }
  }

  // The document's tracked changes, if it has any.
  static Reference<css::container::XIndexAccess> PendingRevisions(Document& doc) {
    Reference<css::document::XRedlinesSupplier> supplier(doc.model, UNO_QUERY);
    Reference<css::container::XEnumerationAccess> all(supplier.is() ? supplier->getRedlines() : nullptr);
    if (!all.is() || !all->hasElements()) return {};
    return Reference<css::container::XIndexAccess>(all, UNO_QUERY_THROW);
  }

  // Each pending insertion gets a bookmark around it; each pending deletion leaves a
  // one-character marker before it, in a bookmark, and its text is kept here. All are
  // read before the first is marked: marking one may change the office's list of them.
  void MarkRevisions(Document& doc, const Reference<css::container::XIndexAccess>& redlines) {
    if (!redlines.is()) return;
    std::vector<std::pair<Revision, Reference<css::text::XTextCursor>>> found;
    const sal_Int32 count = redlines->getCount();
    for (sal_Int32 i = 0; i < count; ++i) {
      Reference<css::beans::XPropertySet> redline(redlines->getByIndex(i), UNO_QUERY);
      if (!redline.is()) continue;
      doc.held.push_back(redline);
      Revision revision;
      bool inHeaderOrFooter = false;
      Reference<css::text::XTextRange> start, end;
      redline->getPropertyValue("RedlineType") >>= revision.type;
      redline->getPropertyValue("IsInHeaderFooter") >>= inHeaderOrFooter;
      redline->getPropertyValue("RedlineStart") >>= start;
      redline->getPropertyValue("RedlineEnd") >>= end;
      if ((revision.type != "Insert" && revision.type != "Delete") || inHeaderOrFooter || !start.is() || !end.is()) continue;
      revision.properties = Props({Prop("RedlineAuthor", redline->getPropertyValue("RedlineAuthor")),
                                   Prop("RedlineDateTime", redline->getPropertyValue("RedlineDateTime")),
                                   Prop("RedlineComment", redline->getPropertyValue("RedlineComment"))});
      Reference<css::text::XTextCursor> range = start->getText()->createTextCursorByRange(start);
      range->gotoRange(end, true);
      if (revision.type == "Delete") revision.deleted = range->getString();
      found.emplace_back(std::move(revision), range);
    }
    if (found.empty()) return;
    StopRecording(doc);
    Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
    for (auto& [revision, range] : found) {
      Reference<css::text::XText> text = range->getText();
      if (revision.type == "Delete") {
        range->collapseToStart();
        text->insertString(Reference<css::text::XTextRange>(range.get()), OUString(sal_Unicode(0x200B)), false);
        range->goLeft(1, true);
      }
      revision.bookmark = ToOUString("_FoliaryRevision" + std::to_string(++revisionMarks));
      Reference<css::text::XTextContent> mark(factory->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
      Reference<css::container::XNamed>(mark, UNO_QUERY_THROW)->setName(revision.bookmark);
      text->insertTextContent(Reference<css::text::XTextRange>(range.get()), mark, true);
      doc.revisions.push_back(std::move(revision));
    }
  }

  // The pasted copy's revisions become tracked changes again, by their own authors.
  static void RestoreRevisions(Document& doc, const std::vector<Revision>& revisions) {
    if (revisions.empty()) return;
    Reference<css::container::XNameAccess> marks(
        Reference<css::text::XBookmarksSupplier>(doc.model, UNO_QUERY_THROW)->getBookmarks(), UNO_QUERY_THROW);
    for (const auto& revision : revisions) {
      if (!marks->hasByName(revision.bookmark)) continue;
      Reference<css::text::XTextContent> mark(marks->getByName(revision.bookmark), UNO_QUERY_THROW);
      Reference<css::text::XTextRange> anchor = mark->getAnchor();
      Reference<css::text::XText> text = anchor->getText();
      Reference<css::text::XTextCursor> range = text->createTextCursorByRange(anchor);
      text->removeTextContent(mark);
      if (revision.type == "Delete") {
        // The deleted text goes in after the marker, paragraph by paragraph, and the
        // marker goes last: meanwhile it keeps the range's start in place (text put in
        // where a range starts moves that start past it, as the break of a deleted
        // paragraph end, which has no text before it, would).
        Reference<css::text::XTextCursor> end = text->createTextCursorByRange(range->getEnd());
        const Reference<css::text::XTextRange> here(end.get());
        sal_Int32 at = 0;
        for (bool first = true; at >= 0; first = false) {
          OUString part = revision.deleted.getToken(0, '\n', at);
          if (part.endsWith("\r")) part = part.copy(0, part.getLength() - 1);
          if (!first) text->insertControlCharacter(here, css::text::ControlCharacter::PARAGRAPH_BREAK, false);
          text->insertString(here, part, false);
        }
        range->collapseToStart();
        range->gotoRange(here, true);
        Reference<css::text::XTextCursor> marker = text->createTextCursorByRange(range->getStart());
        marker->goRight(1, true);
        marker->setString(OUString());
        // No text was deleted (a picture, say, which the copy left out): nothing to mark.
        if (revision.deleted.isEmpty()) continue;
      }
      Reference<css::text::XRedline>(range, UNO_QUERY_THROW)->makeRedline(revision.type, revision.properties);
    }
  }

  void Paste() {
    if (!copied.is()) throw Error(errors::kCantGet, "Can't paste: nothing was copied.");
    DocumentId id = Active();
    Command("paste", [&] {
      Document& doc = Get(id);
      // Between documents a paragraph break, or the boundary paragraphs would merge.
      const auto& end = End(doc);
      if (!end->isStartOfParagraph())
        Body(doc)->insertControlCharacter(Reference<css::text::XTextRange>(end.get()), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
      ViewCursor(doc)->gotoEnd(false);  // (it is in the body: no pasted document ends in a table or frame)
      Reference<css::datatransfer::XTransferableSupplier> target(doc.controller, UNO_QUERY_THROW);
      target->insertTransferable(copied);
      RestoreRevisions(doc, copiedRevisions);
      NameListsApart(doc);
    });
  }

  void InsertPageBreak() {
    DocumentId id = Active();
    Command("insert page", [&] {
      Document& doc = Get(id);
      const auto& body = Body(doc);
      body->insertControlCharacter(body->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
      // A page style on the new paragraph breaks the page and ends whatever page
      // size the previous document's last section had.
      Reference<css::beans::XPropertySet> paragraph(End(doc), UNO_QUERY_THROW);
      paragraph->setPropertyValue("PageDescName", css::uno::Any(OUString("Standard")));
      ViewCursor(doc)->gotoRange(body->getEnd(), false);
    });
  }

  void TogglePortrait(DocumentId id) {
    Command("toggle portrait", [&] {
      Reference<css::style::XStyleFamiliesSupplier> families(Get(id).model, UNO_QUERY_THROW);
      Reference<css::container::XNameAccess> pages(families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
      const auto names = pages->getElementNames();
      for (const auto& name : names) {
        Reference<css::style::XStyle> style(pages->getByName(name), UNO_QUERY_THROW);
        if (!style->isInUse()) continue;
        Reference<css::beans::XPropertySet> props(style, UNO_QUERY_THROW);
        bool landscape = false;
        sal_Int32 width = 0, height = 0;
        props->getPropertyValue("IsLandscape") >>= landscape;
        props->getPropertyValue("Width") >>= width;
        props->getPropertyValue("Height") >>= height;
        landscape = !landscape;
        // The flag alone swaps nothing: the size must follow it.
        props->setPropertyValue("IsLandscape", css::uno::Any(landscape));
        props->setPropertyValue("Width", css::uno::Any(landscape ? std::max(width, height) : std::min(width, height)));
        props->setPropertyValue("Height", css::uno::Any(landscape ? std::min(width, height) : std::max(width, height)));
      }
    });
  }

  void SaveAs(DocumentId id, const std::string& path) {
    std::filesystem::path target = std::filesystem::absolute(std::filesystem::path(path));
    std::error_code ec;
    if (target.filename().empty() || !std::filesystem::is_directory(target.parent_path(), ec))
      throw Error(errors::kFolderNotFound, "The folder of " + Quoted(path) + " wasn't found.");
    if (std::filesystem::is_directory(target, ec)) throw Error(errors::kWritePermission, Quoted(path) + " is a folder.");
    Get(id);
    // Written beside the target and renamed into place: never a half-written file.
    std::string temp = SaveTemporary(target.parent_path()).string();
    if (temp.empty()) throw Error(errors::kWritePermission, "Can't write in the folder of " + Quoted(path) + ".");
    try {
      Command("save as", [&] {
        const auto& model = Get(id).model;
        Reference<css::frame::XStorable> storable(model, UNO_QUERY_THROW);
        auto args = Props({Prop("FilterName", css::uno::Any(OUString::createFromAscii(SaveFilter(target)))),
                                                  Prop("Overwrite", css::uno::Any(true))});
        // Saved as the office would have it after its background work on a document
        // whose controllers are not locked: laid out to its last page, its statistics
        // (pages, words) counted. Locked again afterwards for whatever is pasted next.
        int locks = 0;
        for (; model->hasControllersLocked(); ++locks) model->unlockControllers();
        try {
          Reference<css::text::XPageCursor>(ViewCursor(Get(id)), UNO_QUERY_THROW)->jumpToLastPage();
        } catch (const css::lang::DisposedException&) {
          throw;
        } catch (const css::uno::RuntimeException&) {
          // No text selection to move (a picture is selected): the save lays out what it needs.
        }
        Reference<css::beans::XPropertySet>(model, UNO_QUERY_THROW)->getPropertyValue("WordCount");
        try {
          storable->storeToURL(ToOUString(FileURL(temp)), args);
        } catch (const css::io::IOException& e) {
          for (; locks > 0; --locks) model->lockControllers();
          throw Error(errors::kIO, "Can't save " + Quoted(path) + ": " + ToUtf8(e.Message));
        }
        for (; locks > 0; --locks) model->lockControllers();
      });
      if (std::rename(temp.c_str(), target.c_str()) != 0)
        throw Error(errors::kWritePermission, "Can't write " + Quoted(path) + ".");
    } catch (...) {
      std::filesystem::remove(temp, ec);
      throw;
    }
  }

  void Close(DocumentId id) {
    Reference<css::util::XCloseable> closeable(Get(id).model, UNO_QUERY);
    Reference<css::frame::XController> controller = Get(id).controller;
    const auto held = std::move(Get(id).held);  // let go of once the document is gone
    documents.erase(id);
    front.erase(std::remove(front.begin(), front.end(), id), front.end());
    Command("close", [&] {
      // The document leaves its frame, which stays for the next one.
      if (spareFrames.size() < kSpareFrames) {
        Reference<css::frame::XFrame> frame = controller->getFrame();
        if (frame.is() && frame->setComponent(nullptr, nullptr)) spareFrames.push_back(frame);
      }
      if (closeable.is()) closeable->close(true);
    });
  }
};

WordProcessor::WordProcessor(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

WordProcessor::~WordProcessor() {
  if (impl_->office.Running()) {
    auto timed = impl_->times.Time("quit");
    impl_->Shutdown();
  }
  impl_->Shutdown();
}

void WordProcessor::Activate() {
  auto timed = impl_->times.Time("activate");
  impl_->Start();
}

DocumentId WordProcessor::CreateNewDocument() {
  auto timed = impl_->times.Time("create new document");
  return impl_->Command("create new document", [&] {
    auto args = Props({Prop("Hidden", css::uno::Any(true))});
    auto doc = impl_->Load("private:factory/swriter", args);
    return impl_->Add(doc, "Document" + std::to_string(++impl_->untitled));
  });
}

DocumentId WordProcessor::Open(const std::string& path) {
  auto timed = impl_->times.Time("open");
  return impl_->Open(path);
}

DocumentId WordProcessor::DocumentNamed(const std::string& name) {
  for (DocumentId id : impl_->front) {
    if (impl_->documents[id].name == name) return id;
  }
  throw Error(errors::kCantGet, "Can't get document " + Quoted(name) + ".");
}

DocumentId WordProcessor::ActiveDocument() { return impl_->Active(); }

void WordProcessor::ActivateDocument(DocumentId doc) {
  impl_->Get(doc);
  impl_->BringToFront(doc);
}

void WordProcessor::SelectAll(DocumentId doc) {
  auto timed = impl_->times.Time("select");
  impl_->SelectAll(doc);
}

void WordProcessor::CopySelection() {
  auto timed = impl_->times.Time("copy object selection");
  DocumentId id = impl_->Active();
  impl_->copied = impl_->Command("copy", [&] {
    Reference<css::datatransfer::XTransferableSupplier> source(impl_->Get(id).controller, UNO_QUERY_THROW);
    return source->getTransferable();
  });
  impl_->copiedRevisions = impl_->Get(id).revisions;
}

void WordProcessor::PasteSelection() {
  auto timed = impl_->times.Time("paste object selection");
  impl_->Paste();
}

void WordProcessor::InsertPageBreak() {
  auto timed = impl_->times.Time("insert page");
  impl_->InsertPageBreak();
}

void WordProcessor::TogglePortrait(DocumentId doc) {
  auto timed = impl_->times.Time("toggle portrait");
  impl_->TogglePortrait(doc);
}

void WordProcessor::SaveAs(DocumentId doc, const std::string& path) {
  auto timed = impl_->times.Time("save as");
  impl_->SaveAs(doc, path);
}

void WordProcessor::Close(DocumentId doc) {
  auto timed = impl_->times.Time("close");
  impl_->Close(doc);
}

void WordProcessor::Quit() {
  auto timed = impl_->times.Time("quit");
  impl_->Shutdown();
}

bool WordProcessor::Running() const { return impl_->office.Running(); }

}  // namespace word
