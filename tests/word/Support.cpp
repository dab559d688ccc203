/*
 * Builds the files, scripts and readings that the word tests share. WriteZip, WriteDocx and
 * WriteEncryptedDocx write small documents byte by byte, while CopyCorpus and CopyFixtures copy
 * stored ones into a test's folder. MergeScript writes the AppleScript for a merge, and RunScript
 * compiles and runs it. ToPdf then has the office print each input and the result to a PDF beside
 * it, which Pdf reads back page by page through command-line PDF tools. Inspect and Fingerprint
 * read a document's structure and a folder's state, so tests can compare them before and after.
 */
#include "tests/word/Support.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XEmbeddedObjectSupplier2.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/applescript/AppleScriptMBS.h"
#include "platform/applescript/ScriptText.h"
#include "platform/word/Office.h"

namespace wordtest {

namespace {

// Puts a backslash before every backslash and double quote, so a path stays inside an AppleScript
// string literal: a"b\c becomes a\"b\\c.
std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// Little-endian: the low byte goes first, so 0x1234 appends 0x34 then 0x12.
void Put16(std::string& out, uint16_t v) { out += {static_cast<char>(v), static_cast<char>(v >> 8)}; }
// Low half first, so 0x11223344 appends 44 33 22 11.
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

std::string Deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);  // raw, as zip wants it
  // deflateBound is the largest output the input can need, so one Z_FINISH call fits all of it;
  // the buffer is then cut to total_out.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Bytes that look random enough for salts and ciphertext, the same every time.
std::string Noise(size_t n) {
  std::string out;
  // Each byte depends only on its index, so Noise(16) is the first 16 bytes of Noise(64) and every
  // call gives the same bytes.
  for (size_t i = 0; i < n; ++i) out += static_cast<char>((i * 37 + 11) * 2654435761u >> 24);
  return out;
}

// Standard alphabet with '=' padding. Each 3-byte group becomes 4 digits, and a short last group
// is zero-filled before encoding.
std::string Base64(const std::string& data) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t v = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size()) v |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (i + 2 < data.size()) v |= static_cast<unsigned char>(data[i + 2]);
    // Digit k is written only while i + k <= size. With one byte left, k = 0 and 1 pass and k = 2
    // and 3 give "==". With two bytes left, only k = 3 gives "=".
    for (size_t k = 0; k < 4; ++k) out += i + k <= data.size() ? digits[v >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

// A compound file of two streams in the root storage, each at least 4096 bytes (so
// that both live in ordinary 512-byte sectors, with no mini stream).
std::string CompoundFile(const std::string& name1, std::string data1, const std::string& name2, std::string data2) {
  const uint32_t end = 0xFFFFFFFE, free = 0xFFFFFFFF, none = 0xFFFFFFFF;
  // Rounds up to whole sectors: 4096 bytes take 8 sectors, and 4104 bytes take 9.
  auto sectors = [](const std::string& d) { return static_cast<uint32_t>((d.size() + 511) / 512); };
  // Sector 0 holds the allocation table and sector 1 the directory, so the first stream starts at
  // 2 and the second right after the first.
  const uint32_t n1 = sectors(data1), n2 = sectors(data2), first1 = 2, first2 = 2 + n1;
  std::vector<uint32_t> fat = {0xFFFFFFFD, end};  // the table itself, the directory
  // Each sector of a stream points to the next and its last to end. With n1 = 8, sectors 2..8
  // point to 3..9, sector 9 ends, and stream 2 starts at 10.
  for (uint32_t k = 0; k < n1; ++k) fat.push_back(k + 1 < n1 ? first1 + k + 1 : end);
  for (uint32_t k = 0; k < n2; ++k) fat.push_back(k + 1 < n2 ? first2 + k + 1 : end);
  // The table fills one 512-byte sector of 128 entries, so both streams together must fit in 126
  // sectors. Any entry past 128 would be cut off.
  fat.resize(128, free);
  // Each entry is 128 bytes, so the four entries below fill the one directory sector. A name is
  // widened byte by byte to UTF-16, so only ASCII names come out right.
  auto entry = [&](const std::string& name, char type, uint32_t right, uint32_t child, uint32_t start, uint32_t size) {
    std::string e;
    for (char c : name) Put16(e, static_cast<uint16_t>(c));
    if (!name.empty()) Put16(e, 0);
    // The stored length counts the terminator, so "Root Entry" gives 22. The empty last entry gets
    // 0.
    const auto nameBytes = static_cast<uint16_t>(e.size());
    e.resize(64, '\0');
    Put16(e, nameBytes);
    e += type;
    e += '\1';  // black
    Put32(e, none);
    Put32(e, right);
    Put32(e, child);
    e.append(36, '\0');  // class id, state bits, times
    Put32(e, start);
    Put32(e, size);
    Put32(e, 0);
    return e;
  };
  // Siblings sort by name length first: the shorter name is the left one.
  std::string directory = entry("Root Entry", 5, none, 1, end, 0) +
                          entry(name1, 2, 2, none, first1, static_cast<uint32_t>(data1.size())) +
                          entry(name2, 2, none, none, first2, static_cast<uint32_t>(data2.size())) +
                          entry("", 0, none, none, 0, 0);
  // The header is 8 + 16 + 10 + 6 + 36 + 4 + 432 = 512 bytes, one sector, so sector 0 begins at
  // offset 512.
  std::string out = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  out.append(16, '\0');
  for (uint16_t v : {0x3E, 3, 0xFFFE, 9, 6}) Put16(out, v);
  out.append(6, '\0');
  for (uint32_t v : {0u, 1u, 1u, 0u, 0x1000u, end, 0u, end, 0u}) Put32(out, v);
  Put32(out, 0);  // the one allocation table sector
  // Only one table sector exists; the other 108 slots of the header's sector list are free.
  for (int i = 1; i < 109; ++i) Put32(out, free);
  for (uint32_t v : fat) Put32(out, v);
  out += directory;
  // Streams are padded with zeros to whole sectors so the next stream starts on its sector, while
  // the directory keeps their true sizes.
  data1.resize(n1 * 512, '\0');
  data2.resize(n2 * 512, '\0');
  return out + data1 + data2;
}

}  // namespace

// Makes the Resources folder under the given folder and writes conf into its office.conf. The
// applications member is built from the name FOLIARY_APPLICATIONS and that folder.
WordBundle::WordBundle(const fs::path& folder, const std::string& conf)
    : applications("FOLIARY_APPLICATIONS", folder.string()) {
  fs::path resources = folder / "Microsoft Office 2011" / "Microsoft Word.app" / "Contents" / "Resources";
  fs::create_directories(resources);
  std::ofstream(resources / "office.conf") << conf;
}

// Writes every entry deflated, in the given order, with a fixed date, so the same entries always
// give the same bytes. Duplicate names are not checked and are written twice.
void WriteZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, directory;
  for (const auto& [name, data] : entries) {
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const std::string packed = Deflate(data);
    // The fields that the local header and the central record share: versions, flags, method and
    // date, then CRC, packed size, plain size and name length, with no extra field.
    auto fields = [&](std::string& h) {
      for (uint16_t v : {20, 0, 8, 0, 0x21}) Put16(h, v);  // version, flags, deflate, 1980-01-01
      for (uint32_t v : {crc, static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(data.size())}) Put32(h, v);
      Put16(h, static_cast<uint16_t>(name.size()));
      Put16(h, 0);
    };
    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    fields(directory);
    for (uint16_t v : {0, 0, 0}) Put16(directory, v);  // comment, disk, internal attributes
    Put32(directory, 0);
    // The local header's offset is out.size() taken before the header is appended just below, so
    // this order must stay.
    Put32(directory, static_cast<uint32_t>(out.size()));
    directory += name;
    Put32(out, 0x04034b50);
    fields(out);
    out += name + packed;
  }
  // Entry counts are 16 bits and sizes and offsets 32 bits, so an archive past 65535 entries or 4
  // GiB would wrap.
  const auto count = static_cast<uint16_t>(entries.size());
  const auto start = static_cast<uint32_t>(out.size());
  out += directory;
  Put32(out, 0x06054b50);
  // Disk numbers are 0; the entry count appears twice (this disk, all disks), followed by the
  // directory's size and start and an empty comment.
  for (uint16_t v : {uint16_t{0}, uint16_t{0}, count, count}) Put16(out, v);
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, start);
  Put16(out, 0);
  std::ofstream(file, std::ios::binary) << out;
}

// The smallest package Word opens: content types, the root relationship to word/document.xml, the
// document and its relationships. body and relationships go in verbatim, so they must be
// well-formed XML using the w, r, wp, a and pic prefixes declared here.
void WriteDocx(const fs::path& file, const std::string& body, const std::string& relationships,
               const std::string& settings, const std::string& settingsRelationships) {
  const std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  std::vector<std::pair<std::string, std::string>> parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
       "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
       "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/><Override "
       "PartName=\"/word/settings.xml\" ContentType=\"application/"
       "vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/></Types>"},
      {"_rels/.rels", rels + "<Relationship Id=\"rId1\" Type=\"" + type + "officeDocument\" Target=\"word/document.xml\"/>"
                      "</Relationships>"},
      {"word/document.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
       "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
       "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
       "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>" +
           body + "</w:body></w:document>"},
      {"word/_rels/document.xml.rels",
       rels + relationships +
           (settings.empty() ? "" : "<Relationship Id=\"rIdSettings\" Type=\"" + type + "settings\" Target=\"settings.xml\"/>") +
           "</Relationships>"}};
  // Settings and their relationships get parts only when settings is non-empty; the settings
  // relationship above follows the same rule.
  if (!settings.empty()) {
    parts.emplace_back("word/settings.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:settings "
                       "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                           settings + "</w:settings>");
    parts.emplace_back("word/_rels/settings.xml.rels", rels + settingsRelationships + "</Relationships>");
  }
  WriteZip(file, parts);
}

// Each paragraph's markup is 34 characters, so 40 per paragraph reserves enough. The save tests
// use 60000 paragraphs, about 2 MB, so the office needs time to write them.
void WriteParagraphs(const fs::path& file, int paragraphs) {
  std::string body;
  body.reserve(static_cast<size_t>(paragraphs) * 40);
  for (int i = 0; i < paragraphs; ++i) body += "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
  WriteDocx(file, body);
}

// An agile-encryption compound file whose salts, keys and package are all Noise, so no password
// opens it. Its descriptor tells the office it is encrypted, with the given key size and hash.
void WriteEncryptedDocx(const fs::path& file, int keyBits, const std::string& hash) {
  // Digest sizes in bytes: SHA512 is 64, SHA384 48, SHA256 32, and any other name gets 20.
  const std::string hashSize = hash == "SHA512" ? "64" : hash == "SHA384" ? "48" : hash == "SHA256" ? "32" : "20";
  const std::string cipher = "saltSize=\"16\" blockSize=\"16\" keyBits=\"" + std::to_string(keyBits) + "\" hashSize=\"" +
                             hashSize + "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"" +
                             hash + "\" saltValue=\"" + Base64(Noise(16)) + "\"";
  std::string info;
  for (uint16_t v : {4, 4}) Put16(info, v);  // agile
  Put32(info, 0x40);
  info += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<encryption "
          "xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
          "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\"><keyData " +
          cipher + "/><dataIntegrity encryptedHmacKey=\"" + Base64(Noise(64)) + "\" encryptedHmacValue=\"" +
          Base64(Noise(64)) + "\"/><keyEncryptors><keyEncryptor "
          "uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\"><p:encryptedKey spinCount=\"100000\" " +
          cipher + " encryptedVerifierHashInput=\"" + Base64(Noise(16)) + "\" encryptedVerifierHashValue=\"" +
          Base64(Noise(64)) + "\" encryptedKeyValue=\"" + Base64(Noise(32)) + "\"/></keyEncryptor></keyEncryptors></encryption>";
  // Pads the stream with spaces to 4096 bytes to meet CompoundFile's minimum; a longer descriptor
  // would be cut at 4096.
  info.resize(4096, ' ');
  std::string package;
  // A length of 4096 written as two 32-bit halves, then 4096 noise bytes: 4104 bytes, 9 sectors,
  // beside the 8 of the descriptor.
  Put32(package, 4096);
  Put32(package, 0);
  package += Noise(4096);
  std::ofstream(file, std::ios::binary) << CompoundFile("EncryptionInfo", info, "EncryptedPackage", package);
}

// Builds one tell block that opens a new document and pastes each document into it. It then
// optionally turns the pages, saves to output, closes the result, and quits without saving.
std::u16string MergeScript(const fs::path& output, const std::vector<fs::path>& documents, bool pageBreaks,
                           bool landscape) {
  std::vector<std::string> lines = {"tell application \"Microsoft Word\"", "activate",
                                    "set newPath to \"" + Escaped(output.string()) + "\"",
                                    "set newDoc to create new document"};
  for (size_t i = 0; i < documents.size(); ++i) {
    // Each document is opened, found again by its file name, selected whole, copied, and closed
    // unsaved before the new document is activated and the copy pasted. Because each one closes
    // first, the same file can come twice.
    for (std::string line : {"set myPath to \"" + Escaped(documents[i].string()) + "\"", std::string("open myPath"),
                             "set myDoc to document \"" + Escaped(documents[i].filename().string()) + "\"",
                             std::string("tell myDoc"), std::string("select myDoc"), std::string("end tell"),
                             std::string("copy object selection"), std::string("close myDoc saving no"),
                             std::string("tell newDoc"), std::string("activate"), std::string("end tell"),
                             std::string("paste object selection")})
      lines.push_back(line);
    // A page goes only between documents, never after the last; without pageBreaks the documents
    // run on.
    if (pageBreaks && i + 1 < documents.size()) lines.push_back("insert page");
  }
  // Turns the whole merged document once, after all pastes, so landscape applies to every
  // document's pages.
  if (landscape) lines.push_back("toggle portrait page setup of active document");
  // After the save, newDoc is set to the active document and closed. Then a fresh document is
  // made, selected and copied before the quit.
  for (const char* line : {"save as newDoc file name newPath", "set newDoc to active document", "close newDoc",
                           "set newDoc to create new document", "tell newDoc", "select newDoc", "end tell",
                           "copy object selection", "quit saving no", "end tell"})
    lines.push_back(line);
  std::string text;
  // Lines are joined by carriage returns, with none before the first, then handed on as UTF-16.
  for (const auto& l : lines) text += (text.empty() ? "" : "\r") + l;
  return applescript::Utf16FromUtf8(text);
}

// Compiles and then runs the script. The outcome holds whatever error number and message the
// runner has afterwards; the tests treat 0 as success.
Outcome RunScript(const std::u16string& script) {
  AppleScriptMBS s;
  s.UnicodeText = true;
  s.Compile(script);
  s.Execute();
  return {s.Lasterror, s.LasterrorMessage};
}

namespace {
// Copies each name from the source folder, replacing any earlier copy, and returns the folder so
// callers can write folder / name.
fs::path CopyFrom(const fs::path& from, const fs::path& folder, const std::vector<std::string>& names) {
  fs::create_directories(folder);
  for (const auto& n : names) {
    fs::copy_file(from / n, folder / n, fs::copy_options::overwrite_existing);
    // Sets each copy to owner read and write only, 0600, so a test can rewrite or delete it
    // whatever the stored file's mode.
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

// Maps each path below the folder, relative to it, to a hash of its kind and content or link
// target. Two equal maps mean the same names, kinds, contents and targets, though not the same
// modes or owners, which tests check apart.
std::map<std::string, size_t> Fingerprint(const fs::path& folder) {
  std::map<std::string, size_t> prints;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // is_symlink is asked first because is_regular_file and is_directory follow links. The
    // iterator does not enter linked folders, so a link counts only by its target's name.
    std::string kind = e.is_symlink() ? "link " + fs::read_symlink(e.path()).string()
                       : e.is_regular_file() ? "file " + ReadFile(e.path())
                       : e.is_directory()    ? "folder"
                                             : "other";  // never read: a pipe would block
    // The key is relative, so out/a/b appears as "a/b", and folders made by different tests
    // compare equal.
    prints[e.path().lexically_relative(folder).string()] = std::hash<std::string>()(kind);
  }
  return prints;
}

// Starts one office for all documents and stops it after the last. Each document is loaded hidden
// and read-only and exported with writer_pdf_Export to its own path plus ".pdf", which Pdf then
// reads.
void ToPdf(const std::vector<fs::path>& documents) {
  namespace css = com::sun::star;
  word::Office office(word::Options{});
  office.Start();
  for (const auto& doc : documents) {
    auto args = word::Props({word::Prop("Hidden", css::uno::Any(true)), word::Prop("ReadOnly", css::uno::Any(true))});
    auto component = office.Desktop()->loadComponentFromURL(word::ToOUString(word::FileURL(doc)), "_blank", 0, args);
    css::uno::Reference<css::frame::XStorable> storable(component, css::uno::UNO_QUERY_THROW);
    // storeToURL writes a copy to the new URL; the loaded document keeps its own.
    storable->storeToURL(word::ToOUString(word::FileURL(doc.string() + ".pdf")),
                         word::Props({word::Prop("FilterName", word::MakeAny("writer_pdf_Export"))}));
    css::uno::Reference<css::util::XCloseable>(component, css::uno::UNO_QUERY_THROW)->close(true);
  }
  office.Stop();
}

// Loads the document hidden and read-only in its own office and closes both before returning.
// Counts and lists come through the UNO supplier interfaces, and a missing interface throws.
Contents Inspect(const fs::path& document) {
  namespace css = com::sun::star;
  using css::uno::Reference;
  using css::uno::UNO_QUERY;
  using css::uno::UNO_QUERY_THROW;
  word::Office office(word::Options{});
  office.Start();
  Contents c;
  auto args = word::Props({word::Prop("Hidden", css::uno::Any(true)), word::Prop("ReadOnly", css::uno::Any(true))});
  auto doc = office.Desktop()->loadComponentFromURL(word::ToOUString(word::FileURL(document)), "_blank", 0, args);
  c.tables = Reference<css::text::XTextTablesSupplier>(doc, UNO_QUERY_THROW)->getTextTables()->getElementNames().getLength();
  c.indexes = Reference<css::text::XDocumentIndexesSupplier>(doc, UNO_QUERY_THROW)->getDocumentIndexes()->getCount();
  c.footnotes = Reference<css::text::XFootnotesSupplier>(doc, UNO_QUERY_THROW)->getFootnotes()->getCount();
  auto fields = Reference<css::text::XTextFieldsSupplier>(doc, UNO_QUERY_THROW)->getTextFields()->createEnumeration();
  // A comment is a text field offering the Annotation service; each one adds 1 and any other field
  // 0.
  while (fields->hasMoreElements())
    c.comments += Reference<css::lang::XServiceInfo>(fields->nextElement(), UNO_QUERY_THROW)
                      ->supportsService("com.sun.star.text.textfield.Annotation");
  Reference<css::container::XIndexAccess> redlines(
      Reference<css::document::XRedlinesSupplier>(doc, UNO_QUERY_THROW)->getRedlines(), UNO_QUERY_THROW);
  // Each kept until the document closes: the office lets go of one without locking
  // the list that the next question reads.
  std::vector<Reference<css::beans::XPropertySet>> held;
  for (sal_Int32 i = 0; i < redlines->getCount(); ++i) {
    Reference<css::beans::XPropertySet> r(redlines->getByIndex(i), UNO_QUERY_THROW);
    held.push_back(r);
    rtl::OUString type, author;
    r->getPropertyValue("RedlineType") >>= type;
    r->getPropertyValue("RedlineAuthor") >>= author;
    c.redlines.emplace_back(word::ToUtf8(type), word::ToUtf8(author));
    Reference<css::text::XTextRange> start, end;
    r->getPropertyValue("RedlineStart") >>= start;
    r->getPropertyValue("RedlineEnd") >>= end;
    // The cursor spans from the change's start to its end, so a deletion's or insertion's own text
    // is recorded.
    auto changed = start->getText()->createTextCursorByRange(start);
    changed->gotoRange(end, true);
    c.changedTexts.push_back(word::ToUtf8(changed->getString()));
  }
  auto objects = Reference<css::text::XTextEmbeddedObjectsSupplier>(doc, UNO_QUERY_THROW)->getEmbeddedObjects();
  for (const auto& name : objects->getElementNames()) {
    Reference<css::document::XEmbeddedObjectSupplier2> object(objects->getByName(name), UNO_QUERY_THROW);
    // A plain query, because an object may give no model that offers the service; it then counts
    // as no chart.
    Reference<css::lang::XServiceInfo> model(object->getEmbeddedObject(), UNO_QUERY);
    c.charts += model.is() && model->supportsService("com.sun.star.chart2.ChartDocument");
  }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  auto shapes = Reference<css::drawing::XDrawPageSupplier>(doc, UNO_QUERY_THROW)->getDrawPage();  // (a text's one page)
#pragma GCC diagnostic pop
  for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
    Reference<css::beans::XPropertySet> shape(shapes->getByIndex(i), UNO_QUERY_THROW);
    auto fill = css::drawing::FillStyle_NONE;
    sal_Int32 colour = 0;
    // Shapes without a fill style, such as lines or some frames, are skipped. Only solid fills are
    // recorded, so gradients and hatches do not appear either.
    if (!shape->getPropertySetInfo()->hasPropertyByName("FillStyle")) continue;
    shape->getPropertyValue("FillStyle") >>= fill;
    shape->getPropertyValue("FillColor") >>= colour;
    // Keeps the low 24 bits of the colour, so -1 becomes 0xFFFFFF.
    if (fill == css::drawing::FillStyle_SOLID) c.shapeFills.push_back(static_cast<unsigned>(colour) & 0xFFFFFF);
  }
  auto marks = Reference<css::text::XBookmarksSupplier>(doc, UNO_QUERY_THROW)->getBookmarks();
  for (const auto& name : marks->getElementNames())
    c.bookmarks[word::ToUtf8(name)] = word::ToUtf8(
        Reference<css::text::XTextContent>(marks->getByName(name), UNO_QUERY_THROW)->getAnchor()->getString());
  Reference<css::container::XEnumerationAccess> body(Reference<css::text::XTextDocument>(doc, UNO_QUERY_THROW)->getText(),
                                                     UNO_QUERY_THROW);
  auto e = body->createEnumeration();
  while (e->hasMoreElements()) {
    Reference<css::lang::XServiceInfo> element(e->nextElement(), UNO_QUERY_THROW);
    Reference<css::text::XTextTable> table(element, UNO_QUERY);
    // A table records its cells' text in getCellNames order, joined by "|": cells "a" and "b" give
    // "a|b".
    if (table.is()) {
      std::string cells;
      for (const auto& name : table->getCellNames())
        cells += (cells.empty() ? "" : "|") +
                 word::ToUtf8(Reference<css::text::XText>(table->getCellByName(name), UNO_QUERY_THROW)->getString());
      c.tableCells.push_back(cells);
      css::table::BorderLine2 top;
      Reference<css::beans::XPropertySet>(table->getCellByName("A1"), UNO_QUERY_THROW)->getPropertyValue("TopBorder") >>= top;
      // The top border's width is the sum of A1's outer and inner line widths, so a double line
      // counts both strokes.
      c.tableBorders.push_back(top.OuterLineWidth + top.InnerLineWidth);
    }
    // A table is not a paragraph, so only paragraphs reach here, each with its list label (empty
    // outside lists) and its text.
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

// Reads three views of one PDF: per-page text, per-page size in points, and per-page font sets,
// plus a count of images. A page shows in pages, sizes and fonts by its position.
Pdf::Pdf(const fs::path& file) {
  std::string text = Capture("pdftotext -layout " + QuoteForShell(file.string()) + " - 2>/dev/null");
  std::istringstream byPage(text);
  std::string page;
  // Every page ends in a form feed, a blank last page too (an empty document's own).
  while (std::getline(byPage, page, '\f')) pages.push_back(page);
  // pdfinfo prints sizes only for the pages asked for, so -f 1 -l 9999 covers every page up to
  // 9999; a Letter page reads 612 x 792.
  std::istringstream info(Capture("pdfinfo -f 1 -l 9999 " + QuoteForShell(file.string()) + " 2>/dev/null"));
  std::string line;
  while (std::getline(info, line)) {
    double w, h;
    int n;
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &n, &w, &h) == 3) sizes.emplace_back(w, h);
  }
  std::istringstream list(Capture("pdfimages -list " + QuoteForShell(file.string()) + " 2>/dev/null"));
  // The first two lines of the listing are headers; every later non-empty line is one image.
  for (int row = 0; std::getline(list, line); ++row) images += row >= 2 && !line.empty();
  // <page number="1" ...>, <fontspec id="0" size="12" family="ABCDEF+Carlito" .../>, <text ... font="0">
  std::string xml = Capture("pdftohtml -xml -i -stdout " + QuoteForShell(file.string()) + " 2>/dev/null");
  std::map<std::string, std::string> fontById;
  // The family drops a six-capital subset prefix and is paired with the size, so id 3, size 11,
  // family "QWERTY+Cambria" maps to "Cambria 11".
  const std::regex fontEntry("<fontspec id=\"(\\d+)\" size=\"(-?\\d+)\" family=\"(?:[A-Z]{6}\\+)?([^\"]*)\""),
      textRun("<text [^>]*font=\"(\\d+)\""), pageStart("<page number=");
  std::istringstream lines(xml);
  while (std::getline(lines, line)) {
    std::smatch m;
    // Each page line opens a new set; font ids stay known across pages because fontById is never
    // cleared.
    if (std::regex_search(line, pageStart)) fonts.emplace_back();
    if (std::regex_search(line, m, fontEntry)) fontById[m[1]] = m[3].str() + " " + m[2].str();
    // A run before the first page, or naming an id not yet declared, adds nothing.
    if (std::regex_search(line, m, textRun) && !fonts.empty() && fontById.count(m[1]))
      fonts.back().insert(fontById[m[1]]);
  }
}

}  // namespace wordtest
