#pragma once
// Pending tracked changes (insertions and deletions) come through a copy as tracked
// changes, by their own authors: the office's copy would apply them.
#include <vector>

#include "platform/word/Document.h"

namespace word {

// The marks that carry one session's tracked changes across copies.
class RevisionMarks {
 public:
  // In a copied document, before the copy: each pending insertion gets a bookmark
  // around it; each pending deletion leaves a one-character marker, in a bookmark,
  // and its text is kept in doc.revisions.
  void Mark(Document& doc);
  // In the result, after the paste: the marked revisions become tracked changes again.
  static void Restore(Document& doc, const std::vector<Revision>& revisions);

 private:
  int counter_ = 0;  // names the bookmarks, unique in a session
};

}  // namespace word
