// The session: one office and the documents open in it, and the commands a merge
// script sends, each carried out under the watchdog.
#include "platform/word/WordProcessor.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/datatransfer/XTransferable.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XDocumentEventBroadcaster.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/theGlobalEventBroadcaster.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "platform/word/CommandTimes.h"
#include "platform/word/Document.h"
#include "platform/word/EncryptedPackage.h"
#include "platform/word/Formats.h"
#include "platform/word/Layout.h"
#include "platform/word/Numbering.h"
#include "platform/word/Office.h"
#include "platform/word/PageStyles.h"
#include "platform/word/Revisions.h"
#include "platform/word/SaveFile.h"
#include "platform/word/SelfContained.h"
#include "platform/word/Styles.h"
#include "platform/word/WholeBody.h"
#include "platform/word/WordParts.h"

namespace word {
namespace {

// What tells a file's content apart: its size and a hash of its bytes.
std::string Digest(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>()(bytes));
}

}  // namespace

struct WordProcessor::Impl {
  explicit Impl(Options options) : office(std::move(options)) {}

  CommandTimes times;
  Office office;
  std::map<DocumentId, Document> documents;
  std::vector<DocumentId> front;  // front-to-back; the first is the active document
  DocumentId nextId = 1;
  int untitled = 0;
  ListNames lists;
  RevisionMarks revisionMarks;
  WordParts wordParts;
  PageStyles pageStyles;
  Styles styles;
  struct Lacking {
    bool objects = false, fields = false;
  };
  std::map<std::string, Lacking> lacking;  // by file content
  // What the last copy took. A whole document opened from a file is copied when it is
  // pasted, once it is known where it goes: the first one pasted into a new document
  // nothing was done to becomes that document (nothing to copy, and it keeps all that
  // is its own: page setup, headers, styles, settings); any other gets page styles of
  // its own and is shaped for a whole-body copy then. A script closes a document
  // before pasting it: it stays open until then.
  struct Copied {
    Reference<css::datatransfer::XTransferable> transferable;
    std::vector<Revision> revisions;
    Sequence<css::beans::PropertyValue> wordParts;  // what the .docx writer needs of the copied document
    DocumentId whole = 0;            // the document whose whole body the paste copies
    bool extraParagraph = false;     // the copy ends with an empty paragraph of ours
    std::optional<Document> closed;  // that document, once the script closed it
  } copied;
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
    copied = {};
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
        if (copied.closed) Reference<css::util::XCloseable>(copied.closed->model, UNO_QUERY_THROW)->close(true);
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
    } catch (const css::lang::DisposedException& e) {
      Lost(what, ToUtf8(e.Message));
    } catch (const css::uno::Exception& e) {
      // An office that is still there only refused this command; the session goes on.
      if (office.Disarm() || office.OutOfMemory() || !office.Alive()) Lost(what, ToUtf8(e.Message));
      throw Error(errors::kCommandFailed,
                  std::string("Microsoft Word got an error: ") + what + " failed (" + ToUtf8(e.Message) + ").");
    }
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
    Document& doc = documents[id];
    doc.model = model;
    doc.name = std::move(name);
    doc.controller = controller;
    BringToFront(id);
    return id;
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
      documents[id].content = Digest(file);
      documents[id].openXml = IsOpenXmlFilter(filter);
      return id;
    });
  }

  void SelectAll(DocumentId id) {
    Document& doc = Get(id);
    if (doc.opened) {
      doc.wholeSelected = true;  // taken at the paste
      return;
    }
    Command("select", [&] {
      if (BeginsClosed(doc)) {
        // One of ours, where a script put a table or section first by other means.
        throw Error(errors::kCantGet, "Can't select the whole of document " + Quoted(doc.name) + ".");
      }
      if (!SelectWholeBody(doc))
        throw Error(errors::kCantGet, "Can't select the whole of document " + Quoted(doc.name) + ".");
      doc.wholeSelected = true;
    });
  }

  void Copy() {
    DocumentId id = Active();
    Document& doc = Get(id);
    Command("copy", [&] {
      ReleaseCopy();
      if (doc.opened && doc.wholeSelected) {
        copied.whole = id;
        return;
      }
      Reference<css::datatransfer::XTransferableSupplier> source(doc.controller, UNO_QUERY_THROW);
      copied.transferable = source->getTransferable();
      copied.revisions = doc.revisions;
      copied.wordParts = doc.wordParts;
    });
  }

  // Lets go of what an earlier copy kept.
  void ReleaseCopy() {
    if (copied.closed) CloseDocument(std::move(*copied.closed));
    copied = {};
  }

  // The office's copy of an opened document, shaped so that a whole-body copy takes
  // it as it is. Nothing here is ever saved. Every question to the office is a round
  // trip, so the usual document (text first, no tracked changes, no lists) costs
  // only a few.
  void Prepare(Document& doc) {
    OpenBothEnds(doc);
    revisionMarks.Mark(doc);
    lists.NumberHeadings(doc);
    // What a file's content lacks, it lacks again: not asked twice.
    auto& lacks = lacking[doc.content];
    if (!lacks.objects) lacks.objects = !StoreEmbeddedObjects(doc);
    if (!lacks.fields) lacks.fields = !FixPropertyFields(doc);
    wordParts.Take(doc);
  }

  void Paste() {
    if (!copied.transferable.is() && !copied.whole) throw Error(errors::kCantGet, "Can't paste: nothing was copied.");
    DocumentId id = Active();
    Command("paste", [&] {
      Document& doc = Get(id);
      if (copied.whole) {
        if (doc.fresh && copied.closed) return Adopt(doc);
        TakeWhole(doc);
      }
      std::optional<CommandTimes::Scope> step(std::in_place, times, "paste: insert");
      // Between documents a paragraph break, or the boundary paragraphs would merge.
      const auto& end = End(doc);
      if (!end->isStartOfParagraph())
        Body(doc)->insertControlCharacter(Reference<css::text::XTextRange>(end.get()), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
      LandOutsideLists(doc);
      wordParts.Give(doc, copied.wordParts);
      ViewCursor(doc)->gotoEnd(false);  // (it is in the body: no pasted document ends in a table or frame)
      Reference<css::datatransfer::XTransferableSupplier> target(doc.controller, UNO_QUERY_THROW);
      target->insertTransferable(copied.transferable);
      if (copied.extraParagraph) {
        Reference<css::text::XTextCursor> last(End(doc), UNO_QUERY_THROW);
        last->goLeft(1, true);
        last->setString(OUString());
      }
      step.emplace(times, "paste: changes and lists");
      RevisionMarks::Restore(doc, copied.revisions);
      lists.NameListsApart(doc);
      doc.fresh = doc.pageStarts = false;
    });
  }

  // The copied document becomes the new one, as it is; the new one's own model goes.
  void Adopt(Document& target) {
    Document own = std::move(target);
    target = std::move(*copied.closed);
    copied = {};
    target.name = own.name;
    target.opened = target.wholeSelected = false;
    CloseDocument(std::move(own));
    StopRecording(target);
    wordParts.Adopt(target);
    // The next documents' lists of the same names must neither continue these nor take
    // their definitions.
    lists.NameListsApart(target);
  }

  // The copied document, shaped for a whole-body copy into the target: its page styles
  // named apart, its first page starting with its own page style where a page starts
  // (and with none where it runs on from the previous document).
  void TakeWhole(Document& target) {
    const bool closed = copied.closed.has_value();
    Document& source = closed ? *copied.closed : Get(copied.whole);
    if (!source.prepared) {
      auto timed = times.Time("paste: prepare");
      Prepare(source);
      source.prepared = true;
    }
    std::optional<CommandTimes::Scope> step(std::in_place, times, "paste: styles");
    styles.KeepLooks(source, target, source.content);
    step.emplace(times, "paste: page styles");
    const bool pageStarts = target.fresh || target.pageStarts;
    SetFirstPageStyle(source, pageStyles.NameApart(source, target, source.content, pageStarts));
    step.emplace(times, "paste: select");
    // A paste of one paragraph brings its text only, not its page style: it gets a
    // second, empty one, which goes again once pasted.
    copied.extraParagraph = pageStarts && !Reference<css::text::XParagraphCursor>(Body(source)->createTextCursor(), UNO_QUERY_THROW)->gotoNextParagraph(false);
    if (copied.extraParagraph)
      Body(source)->insertControlCharacter(Body(source)->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    if (!SelectWholeBody(source))
      throw Error(errors::kCantGet, "Can't select the whole of document " + Quoted(source.name) + ".");
    step.emplace(times, "paste: copy");
    copied.transferable = Reference<css::datatransfer::XTransferableSupplier>(source.controller, UNO_QUERY_THROW)->getTransferable();
    copied.revisions = source.revisions;
    copied.wordParts = source.wordParts;
    copied.whole = 0;
    step.emplace(times, "paste: close");
    if (closed) {
      CloseDocument(std::move(*copied.closed));
      copied.closed.reset();
    }
  }

  void InsertPageBreak() {
    DocumentId id = Active();
    Command("insert page", [&] {
      Document& doc = Get(id);
      const auto& body = Body(doc);
      body->insertControlCharacter(body->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
      // The next document pasted brings its own page style to this paragraph.
      Reference<css::beans::XPropertySet> paragraph(End(doc), UNO_QUERY_THROW);
      paragraph->setPropertyValue("BreakType", css::uno::Any(css::style::BreakType_PAGE_BEFORE));
      doc.pageStarts = true;
      doc.fresh = false;
      ViewCursor(doc)->gotoRange(body->getEnd(), false);
    });
  }

  // Every page of the result turns landscape, whatever page each document brought.
  void TogglePortrait(DocumentId id) {
    Command("toggle portrait", [&] {
      Document& doc = Get(id);
      PageStyles::AllLandscape(doc);
      doc.fresh = false;
    });
  }

  void SaveAs(DocumentId id, const std::string& path) {
    Get(id);
    Replacement file(std::filesystem::absolute(std::filesystem::path(path)), Quoted(path));
    Command("save as", [&] {
      const auto& model = Get(id).model;
      Reference<css::frame::XStorable> storable(model, UNO_QUERY_THROW);
      auto args = Props({Prop("FilterName", css::uno::Any(OUString::createFromAscii(SaveFilter(path)))),
                         Prop("Overwrite", css::uno::Any(true))});
      PageStyles::ReadyForWordFile(Get(id));
      std::optional<CommandTimes::Scope> layoutTime(std::in_place, times, "save as: layout");
      LaidOut laidOut(model, ViewCursor(Get(id)));
      layoutTime.reset();
      auto storeTime = times.Time("save as: store");
      try {
        storable->storeToURL(ToOUString(FileURL(file.Draft())), args);
      } catch (const css::io::IOException& e) {
        throw Error(errors::kIO, "Can't save " + Quoted(path) + ": " + ToUtf8(e.Message));
      }
    });
    file.Commit();
  }

  void Close(DocumentId id) {
    Document doc = std::move(Get(id));
    documents.erase(id);
    front.erase(std::remove(front.begin(), front.end(), id), front.end());
    if (copied.whole == id && !copied.closed) {
      copied.closed = std::move(doc);  // until it is pasted
      return;
    }
    Command("close", [&] { CloseDocument(std::move(doc)); });
  }

  // The document leaves its frame, which stays for the next one; the office's objects
  // asked for it are let go of once it is gone.
  void CloseDocument(Document doc) {
    if (spareFrames.size() < kSpareFrames && doc.controller.is()) {
      Reference<css::frame::XFrame> frame = doc.controller->getFrame();
      if (frame.is() && frame->setComponent(nullptr, nullptr)) spareFrames.push_back(frame);
    }
    Reference<css::util::XCloseable> closeable(doc.model, UNO_QUERY);
    if (closeable.is()) closeable->close(true);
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
    DocumentId id = impl_->Add(doc, "Document" + std::to_string(++impl_->untitled));
    impl_->documents[id].fresh = true;
    return id;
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
  impl_->Copy();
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
