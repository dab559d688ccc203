#pragma once
// Lists and numbered headings: each pasted document's numbers count on their own.
// Two documents' lists of the same name would otherwise continue each other and take
// the first one's definition, and headings numbered by a document's outline
// numbering would lose their numbers in the result, whose outline numbering is its own.
#include <set>

#include "platform/word/Document.h"

namespace word {

// The office makes every paragraph pasted into a list item an item of that list: the
// paragraph at the document's end, where a paste lands, is taken out of any list (a
// break after a last list item or numbered heading starts one more item).
void LandOutsideLists(Document& doc);

// The list style names of one session's result.
class ListNames {
 public:
  // In the result, after a paste: the list styles that paste brought get names no
  // other document of the session has.
  void NameListsApart(Document& doc);
  // In a copied document, before the copy: headings numbered through its outline
  // numbering get a list style of their own with the same levels.
  void NumberHeadings(Document& doc);

 private:
  int counter_ = 0;                 // names each pasted document's list styles apart
  std::set<rtl::OUString> settled_;  // list style names that are the session's own already
};

}  // namespace word
