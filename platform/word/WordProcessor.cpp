#include "platform/word/WordProcessor.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/datatransfer/XTransferable.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/document/DocumentEvent.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XDocumentEventBroadcaster.hpp>
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/theGlobalEventBroadcaster.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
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
  };

  explicit Impl(Options options) : office(std::move(options)) {}

  CommandTimes times;
  Office office;
  std::map<DocumentId, Document> documents;
  std::vector<DocumentId> front;  // front-to-back; the first is the active document
  DocumentId nextId = 1;
  int untitled = 0;
  Reference<css::datatransfer::XTransferable> copied;
  Reference<css::frame::XDispatchHelper> dispatcher;
  // The frames (a hidden window each) of closed documents, for the next ones to open
  // in: making a frame is a good part of opening a small document.
  std::vector<Reference<css::frame::XFrame>> spareFrames;
  static constexpr size_t kSpareFrames = 2;

  void Start() {
    if (office.Running()) return;
    office.Start();
    dispatcher = css::frame::DispatchHelper::create(office.Context());
    Reference<css::document::XDocumentEventBroadcaster> events(
        css::frame::theGlobalEventBroadcaster::get(office.Context()), UNO_QUERY_THROW);
    events->addDocumentEventListener(new ViewLocker);
  }

  void Forget() {
    copied.clear();
    spareFrames.clear();
    dispatcher.clear();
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
    documents[id] = Document{model, std::move(name), controller, {}, {}, {}};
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

  // The text of the controller's selection, however many ranges it has.
  static std::string SelectedText(Document& doc) {
    Reference<css::view::XSelectionSupplier> s(doc.controller, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> ranges(s->getSelection(), UNO_QUERY);
    std::string text;
    for (sal_Int32 i = 0; ranges.is() && i < ranges->getCount(); ++i) {
      Reference<css::text::XTextRange> r(ranges->getByIndex(i), UNO_QUERY);
      if (r.is()) text += ToUtf8(r->getString());
    }
    return text;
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
      return Add(doc, file.filename().string());
    });
  }

  void SelectAll(DocumentId id) {
    Command("select", [&] {
      Document& doc = Get(id);
      Reference<css::frame::XDispatchProvider> frame(doc.controller->getFrame(), UNO_QUERY_THROW);
      const auto& body = Body(doc);
      ViewCursor(doc)->gotoRange(body->getStart(), false);
      dispatcher->executeDispatch(frame, ".uno:SelectAll", "", 0, {});
      if (SpansBody(doc)) return;
      std::string whole = ToUtf8(body->getString());
      // Select All widens step by step from a table cell, a table, a section or a
      // frame; repeat until the selection holds the whole body, or stops growing.
      std::string selected, before;
      for (int i = 0; i < 8; ++i) {
        dispatcher->executeDispatch(frame, ".uno:SelectAll", "", 0, {});
        selected = SelectedText(doc);
        if (selected == whole || (i >= 2 && selected == before)) break;
        before = selected;
      }
      if (selected.size() < whole.size())
        throw Error(errors::kCantGet, "Can't select the whole of document " + Quoted(doc.name) + ".");
    });
  }

  // Whether the selection is one range from the body's start to its end: compared
  // in place, without fetching any text.
  static bool SpansBody(Document& doc) {
    const auto& body = Body(doc);
    Reference<css::text::XTextRangeCompare> compare(body, UNO_QUERY);
    if (!compare.is()) return false;
    // The view cursor is the selection when that is one range of text; when it spans
    // the body, so does the selection. Asking it takes four round trips fewer than
    // asking for the selection, which is left for the other cases.
    try {
      if (Spans(compare, body, Reference<css::text::XTextRange>(ViewCursor(doc).get()))) return true;
    } catch (const css::uno::RuntimeException&) {
      // No text selection for the view cursor to show; an office that went away
      // fails again below.
    }
    Reference<css::view::XSelectionSupplier> s(doc.controller, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> ranges(s->getSelection(), UNO_QUERY);
    if (!ranges.is() || ranges->getCount() != 1) return false;
    return Spans(compare, body, Reference<css::text::XTextRange>(ranges->getByIndex(0), UNO_QUERY));
  }

  // The body itself is the range compared with: the office takes its start (or end).
  static bool Spans(const Reference<css::text::XTextRangeCompare>& compare, const Reference<css::text::XText>& body,
                    const Reference<css::text::XTextRange>& range) {
    if (!range.is() || range->getText() != body) return false;
    try {
      const Reference<css::text::XTextRange> whole(body.get());  // an upcast, not a query
      return compare->compareRegionStarts(range, whole) == 0 && compare->compareRegionEnds(range, whole) == 0;
    } catch (const css::lang::IllegalArgumentException&) {
      return false;  // the selection lies in a table or a frame
    }
  }

  void Paste() {
    if (!copied.is()) throw Error(errors::kCantGet, "Can't paste: nothing was copied.");
    DocumentId id = Active();
    Command("paste", [&] {
      Document& doc = Get(id);
      const auto& body = Body(doc);
      if (!LastParagraphEmpty(doc)) body->insertControlCharacter(body->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
      ViewCursor(doc)->gotoRange(body->getEnd(), false);
      Reference<css::datatransfer::XTransferableSupplier> target(doc.controller, UNO_QUERY_THROW);
      target->insertTransferable(copied);
    });
  }

  static bool LastParagraphEmpty(Document& doc) {
    const auto& c = End(doc);
    c->gotoStartOfParagraph(true);
    return c->getString().isEmpty();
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
