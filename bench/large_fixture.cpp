// word-large-fixture OUTPUT.docx [SECTIONS]: writes the large document of the
// benchmark: SECTIONS (15) sections in turn portrait and landscape, each a heading,
// about eleven pages of varied paragraphs, and tables in the first seven (21 in all).
// Prints the number of pages.
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/word/Office.h"

using namespace com::sun::star;
using uno::Any;
using uno::Reference;
using uno::UNO_QUERY_THROW;

namespace {

// Builds the benchmark's large Writer document through UNO and prints how many pages it has. One
// text cursor stays at the end of the body; the paragraph helper sets a style on it, inserts text
// and a paragraph break. Each section first switches the page style, so sections alternate
// portrait and landscape. Tables are inserted at that same cursor. The document is saved as Word
// 2007 XML before its pages are counted with the view cursor. These 21 words feed both the
// paragraph text and the table cells.
const char* const kWords[] = {"merge",  "document", "section", "table",   "page",    "landscape", "portrait",
                              "heading", "number",  "format",  "office",  "letter",  "report",    "summary",
                              "figure", "margin",   "column",  "chapter", "record",  "account",   "quarter"};

// A paragraph of some eighty words, different for every number.
std::string Paragraph(unsigned n) {
  // For n = 5 the text starts "Paragraph 5:", then 80 words, then a final period.
  std::string text = "Paragraph " + std::to_string(n) + ":";
  // The seed is derived from n, so each number yields its own word sequence, and the same n always
  // yields the same one.
  unsigned state = n * 2654435761u + 1;
  for (int i = 0; i < 80; ++i) {
    // Linear congruential step; unsigned arithmetic wraps modulo 2^32.
    state = state * 1103515245u + 12345u;
    text += " ";
    // The bits from 16 upward pick the word, taken modulo the array's 21 entries.
    text += kWords[(state >> 16) % (sizeof kWords / sizeof *kWords)];
  }
  return text + ".";
}

}  // namespace

int main(int argc, char** argv) {
  // OUTPUT.docx is required; otherwise it exits with status 2.
  if (argc < 2) {
    std::fprintf(stderr, "usage: word-large-fixture OUTPUT.docx [SECTIONS]\n");
    return 2;
  }
  // A non-numeric SECTIONS gives 0 from atoi, which writes no sections.
  const int sections = argc > 2 ? std::atoi(argv[2]) : 15;
  word::Office office(word::Options{});
  office.Start();
  auto doc = office.Desktop()->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                                    word::Props({word::Prop("Hidden", Any(true))}));
  auto text = Reference<text::XTextDocument>(doc, UNO_QUERY_THROW)->getText();
  Reference<lang::XMultiServiceFactory> factory(doc, UNO_QUERY_THROW);
  // The cursor is created at the end of the body, and each insertion that does not absorb moves it
  // past the new content, so it stays at the end.
  Reference<text::XTextRange> cursor(text->createTextCursorByRange(text->getEnd()), UNO_QUERY_THROW);
  // The cursor also serves as a property set. A style set through it applies where the cursor
  // stands, so each paragraph call styles the paragraph it fills.
  Reference<beans::XPropertySet> format(cursor, UNO_QUERY_THROW);
  auto paragraph = [&](const std::string& style, const std::string& content) {
    format->setPropertyValue("ParaStyleName", word::MakeAny(style));
    text->insertString(cursor, word::ToOUString(content), false);
    text->insertControlCharacter(cursor, text::ControlCharacter::PARAGRAPH_BREAK, false);
  };
  unsigned n = 0;
  // Even sections use "Standard" and odd ones "Landscape".
  for (int s = 0; s < sections; ++s) {
    // A new page style starts a new section in the Word document.
    format->setPropertyValue("PageDescName", word::MakeAny(s % 2 ? "Landscape" : "Standard"));
    paragraph("Heading 1", "Section " + std::to_string(s + 1));
    // There are 60 paragraphs per section. p = 0, 12, 24, 36 and 48 give the headings "Part 1" to
    // "Part 5", and the other 55 are body text. n runs on across sections, so no text repeats.
    for (int p = 0; p < 60; ++p) {
      paragraph(p % 12 == 0 ? "Heading 2" : "Text Body", p % 12 == 0 ? "Part " + std::to_string(p / 12 + 1) : Paragraph(n++));
      // A table follows p = 10, 30 and 50 in the first seven sections only: 3 × 7 = 21 tables.
      if (s < 7 && p % 20 == 10) {
        Reference<text::XTextTable> table(factory->createInstance("com.sun.star.text.TextTable"), UNO_QUERY_THROW);
        // 8 rows by 4 columns, addressed as cells A1 to D8.
        table->initialize(8, 4);
        text->insertTextContent(cursor, Reference<text::XTextContent>(table, UNO_QUERY_THROW), false);
        for (int r = 0; r < 8; ++r)
          for (int c = 0; c < 4; ++c) {
            // The column letter comes from c and the row number from r + 1: c = 2, r = 0 gives
            // "C1".
            std::string cell = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
            Reference<text::XText>(table->getCellByName(word::ToOUString(cell)), UNO_QUERY_THROW)
                ->setString(word::ToOUString(r == 0 ? "Column " + cell : kWords[(n + r * 4 + c) % 21]));
          }
      }
    }
  }
  // The document is saved before pages are counted, so the count describes the document as stored.
  Reference<frame::XStorable>(doc, UNO_QUERY_THROW)
      ->storeToURL(word::ToOUString(word::FileURL(argv[1])),
                   word::Props({word::Prop("FilterName", word::MakeAny("MS Word 2007 XML"))}));
  auto controller = Reference<frame::XModel>(doc, UNO_QUERY_THROW)->getCurrentController();
  Reference<text::XPageCursor> pages(
      Reference<text::XTextViewCursorSupplier>(controller, UNO_QUERY_THROW)->getViewCursor(), UNO_QUERY_THROW);
  // The number of the last page is the page count that gets printed.
  pages->jumpToLastPage();
  std::printf("%d\n", pages->getPage());
  Reference<util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
  office.Stop();
  return 0;
}
