#include "tests/word/Support.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/applescript/AppleScriptMBS.h"
#include "platform/applescript/ScriptText.h"
#include "platform/word/Office.h"

namespace wordtest {

namespace {

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::u16string MergeScript(const fs::path& output, const std::vector<fs::path>& documents, bool pageBreaks,
                           bool landscape) {
  std::vector<std::string> lines = {"tell application \"Microsoft Word\"", "activate",
                                    "set newPath to \"" + Escaped(output.string()) + "\"",
                                    "set newDoc to create new document"};
  for (size_t i = 0; i < documents.size(); ++i) {
    for (std::string line : {"set myPath to \"" + Escaped(documents[i].string()) + "\"", std::string("open myPath"),
                             "set myDoc to document \"" + Escaped(documents[i].filename().string()) + "\"",
                             std::string("tell myDoc"), std::string("select myDoc"), std::string("end tell"),
                             std::string("copy object selection"), std::string("close myDoc saving no"),
                             std::string("tell newDoc"), std::string("activate"), std::string("end tell"),
                             std::string("paste object selection")})
      lines.push_back(line);
    if (pageBreaks && i + 1 < documents.size()) lines.push_back("insert page");
  }
  if (landscape) lines.push_back("toggle portrait page setup of active document");
  for (const char* line : {"save as newDoc file name newPath", "set newDoc to active document", "close newDoc",
                           "set newDoc to create new document", "tell newDoc", "select newDoc", "end tell",
                           "copy object selection", "quit saving no", "end tell"})
    lines.push_back(line);
  std::string text;
  for (const auto& l : lines) text += (text.empty() ? "" : "\r") + l;
  return applescript::Utf16FromUtf8(text);
}

Outcome RunScript(const std::u16string& script) {
  AppleScriptMBS s;
  s.UnicodeText = true;
  s.Compile(script);
  s.Execute();
  return {s.Lasterror, s.LasterrorMessage};
}

TempFolder::TempFolder() {
  std::string stem = (fs::temp_directory_path() / "word-test-XXXXXX").string();
  path = mkdtemp(stem.data());
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

namespace {
fs::path CopyFrom(const fs::path& from, const fs::path& folder, const std::vector<std::string>& names) {
  fs::create_directories(folder);
  for (const auto& n : names) {
    fs::copy_file(from / n, folder / n, fs::copy_options::overwrite_existing);
    fs::permissions(folder / n, fs::perms::owner_read | fs::perms::owner_write);
  }
  return folder;
}
}  // namespace

fs::path CopyCorpus(const fs::path& folder, const std::vector<std::string>& names) {
  return CopyFrom(FOLIARY_CORPUS, folder, names);
}

fs::path CopyFixtures(const fs::path& folder, const std::vector<std::string>& names) {
  return CopyFrom(FOLIARY_FIXTURES, folder, names);
}

std::map<std::string, size_t> Fingerprint(const fs::path& folder) {
  std::map<std::string, size_t> prints;
  for (const auto& e : fs::directory_iterator(folder))
    prints[e.path().filename().string()] = std::hash<std::string>()(ReadFile(e.path()));
  return prints;
}

void ToPdf(const std::vector<fs::path>& documents) {
  namespace css = com::sun::star;
  word::Office office(word::Options{});
  office.Start();
  for (const auto& doc : documents) {
    auto args = word::Props({word::Prop("Hidden", css::uno::Any(true)), word::Prop("ReadOnly", css::uno::Any(true))});
    auto component = office.Desktop()->loadComponentFromURL(word::ToOUString(word::FileURL(doc)), "_blank", 0, args);
    css::uno::Reference<css::frame::XStorable> storable(component, css::uno::UNO_QUERY_THROW);
    storable->storeToURL(word::ToOUString(word::FileURL(doc.string() + ".pdf")),
                         word::Props({word::Prop("FilterName", word::MakeAny("writer_pdf_Export"))}));
    css::uno::Reference<css::util::XCloseable>(component, css::uno::UNO_QUERY_THROW)->close(true);
  }
  office.Stop();
}

Contents Inspect(const fs::path& document) {
  namespace css = com::sun::star;
  using css::uno::Reference;
  using css::uno::UNO_QUERY_THROW;
  word::Office office(word::Options{});
  office.Start();
  Contents c;
  auto args = word::Props({word::Prop("Hidden", css::uno::Any(true)), word::Prop("ReadOnly", css::uno::Any(true))});
  auto doc = office.Desktop()->loadComponentFromURL(word::ToOUString(word::FileURL(document)), "_blank", 0, args);
  c.tables = Reference<css::text::XTextTablesSupplier>(doc, UNO_QUERY_THROW)->getTextTables()->getElementNames().getLength();
  c.indexes = Reference<css::text::XDocumentIndexesSupplier>(doc, UNO_QUERY_THROW)->getDocumentIndexes()->getCount();
  c.footnotes = Reference<css::text::XFootnotesSupplier>(doc, UNO_QUERY_THROW)->getFootnotes()->getCount();
  Reference<css::container::XIndexAccess> redlines(
      Reference<css::document::XRedlinesSupplier>(doc, UNO_QUERY_THROW)->getRedlines(), UNO_QUERY_THROW);
  for (sal_Int32 i = 0; i < redlines->getCount(); ++i) {
    Reference<css::beans::XPropertySet> r(redlines->getByIndex(i), UNO_QUERY_THROW);
    rtl::OUString type, author;
    r->getPropertyValue("RedlineType") >>= type;
    r->getPropertyValue("RedlineAuthor") >>= author;
    c.redlines.emplace_back(word::ToUtf8(type), word::ToUtf8(author));
  }
  Reference<css::container::XEnumerationAccess> body(Reference<css::text::XTextDocument>(doc, UNO_QUERY_THROW)->getText(),
                                                     UNO_QUERY_THROW);
  auto e = body->createEnumeration();
  while (e->hasMoreElements()) {
    Reference<css::lang::XServiceInfo> element(e->nextElement(), UNO_QUERY_THROW);
    if (!element->supportsService("com.sun.star.text.Paragraph")) continue;
    rtl::OUString label;
    Reference<css::beans::XPropertySet>(element, UNO_QUERY_THROW)->getPropertyValue("ListLabelString") >>= label;
    std::string text = word::ToUtf8(Reference<css::text::XTextRange>(element, UNO_QUERY_THROW)->getString());
    c.paragraphs.emplace_back(word::ToUtf8(label), text);
    c.text += text + "\n";
  }
  Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
  office.Stop();
  return c;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

Pdf::Pdf(const fs::path& file) {
  std::string text = Capture("pdftotext -layout " + Quote(file.string()) + " - 2>/dev/null");
  std::istringstream byPage(text);
  std::string page;
  // Every page ends in a form feed, a blank last page too (an empty document's own).
  while (std::getline(byPage, page, '\f')) pages.push_back(page);
  std::istringstream info(Capture("pdfinfo -f 1 -l 9999 " + Quote(file.string()) + " 2>/dev/null"));
  std::string line;
  while (std::getline(info, line)) {
    double w, h;
    int n;
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &n, &w, &h) == 3) sizes.emplace_back(w, h);
  }
  std::istringstream list(Capture("pdfimages -list " + Quote(file.string()) + " 2>/dev/null"));
  for (int row = 0; std::getline(list, line); ++row) images += row >= 2 && !line.empty();
}

std::vector<pid_t> OfficeChildren(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = ReadFile(e.path() / "stat");
    auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string comm = stat.substr(open + 1, close - open - 1);
    int ppid = 0;
    char state;
    std::sscanf(stat.c_str() + close + 2, "%c %d", &state, &ppid);
    if (comm == "soffice.bin" && ppid == parent && state != 'Z') found.push_back(std::stoi(name));
  }
  return found;
}

}  // namespace wordtest
