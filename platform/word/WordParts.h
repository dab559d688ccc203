#pragma once
// What a Word document's body leans on outside it, which a copy leaves behind: the
// layout settings the office reads Word documents with, and the theme and table
// styles its .docx writer names instead of writing out.
#include <map>
#include <string>

#include "platform/word/Document.h"

namespace word {

class WordParts {
 public:
  // In a copied document, before the copy: its parts go into doc.wordParts; the
  // first document's layout settings are kept for every result, and a later theme's
  // colours become the shapes' own.
  void Take(Document& doc);
  // A copied document that became the result: it keeps its own layout settings and
  // theme, which later documents' give way to, and none of its edit restrictions.
  void Adopt(Document& result);
  // In the result, before a paste: its layout settings (once), and the parts it lacks
  // of those copied.
  void Give(Document& result, const Sequence<css::beans::PropertyValue>& copied);

 private:
  Sequence<css::uno::Any> layout_;  // in the order of the names asked
  bool layoutRead_ = false;
  bool themeSeen_ = false;  // the session's results have a theme: later ones can't be theirs
  struct Taken {
    Sequence<css::beans::PropertyValue> parts;
    bool theme;         // among them
    bool themedShapes;  // shapes in theme colours (as far as known)
  };
  std::map<std::string, Taken> taken_;  // by file content
};

}  // namespace word
