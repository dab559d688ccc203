#pragma once
// Pending tracked changes (insertions, deletions and format changes) come through a
// copy as tracked changes, by their own authors: the office's copy would apply them.
#include <vector>

#include "platform/word/Document.h"

namespace word {

// The marks that carry one session's tracked changes across copies.
class RevisionMarks {
 public:
  RevisionMarks();
  // In a copied document, before the copy: each pending insertion and format change
  // gets a bookmark around it; each pending deletion a bookmark where it starts, and
  // its text is kept in doc.revisions. No text of the document changes.
  void Mark(Document& doc);
  // In the result, after the paste: the marked revisions become tracked changes again.
  static void Restore(Document& doc, const std::vector<Revision>& revisions);

 private:
  OUString NextName(const Sequence<OUString>& taken);

  OUString stem_;    // unguessable, so that no document's own bookmark bears one of these names
  int counter_ = 0;  // names the bookmarks, unique in a session
};

}  // namespace word
